#include "api/url.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <optional>
#include <string>

#include "api/client_error_text.hpp"

namespace pelk::api {
namespace {

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

struct CurlTextDeleter {
  void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, CurlTextDeleter>;

// A null url is a handle that could not be made.
CURLUcode parse(CURLU* url, const std::string& text, unsigned flags = 0) {
  if (url == nullptr) return CURLUE_OUT_OF_MEMORY;
  return curl_url_set(url, CURLUPART_URL, text.c_str(), flags);
}

std::string part(CURLU* url, CURLUPart which, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, which, &text, flags) != CURLUE_OK) return {};
  const CurlText owned(text);
  return owned.get();
}

// The length of the scheme before "://", or 0 when the text does not start
// with one: a letter, then letters, digits, "+", "-" and ".".
std::size_t scheme_length(std::string_view text) {
  const std::size_t end = text.find("://");
  if (end == std::string_view::npos || end == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) return 0;
  for (char c : text.substr(0, end)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return 0;
  }
  return end;
}

bool has_control_character(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

constexpr std::string_view kPasswordMark = "***";

// The characters [begin, end) of a text.
struct Span {
  std::size_t begin;
  std::size_t end;
};

// Where the authority begins: after "{scheme}://", or at the start of a text
// without a scheme.
std::size_t authority_begin(std::string_view text) {
  const std::size_t scheme = scheme_length(text);
  return scheme == 0 ? 0 : scheme + 3;
}

// The password as the URL parser reads it: in the authority (up to the first
// "/", "?" or "#"), after the first ":" of what comes before its first "@".
std::optional<Span> password_of_url(std::string_view text) {
  const std::size_t begin = authority_begin(text);
  const std::string_view authority = text.substr(0, std::min(text.find_first_of("/?#", begin), text.size()));
  const std::size_t at = authority.find('@', begin);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t colon = authority.substr(0, at).find(':', begin);
  if (colon == std::string_view::npos) return std::nullopt;
  return Span{colon + 1, at};
}

// For a text the parser cannot read: wherever its password may stand.
std::optional<Span> password_of_broken_url(std::string_view text) {
  const std::size_t colon = text.find(':', authority_begin(text));
  const std::size_t at = text.rfind('@');
  if (colon == std::string_view::npos || at == std::string_view::npos || at < colon) return std::nullopt;
  return Span{colon + 1, at};
}

// Where text holds a password. Where the parser reads the text, its reading
// decides whether there is one, and the span must hold what it read; any
// doubt is settled as for a broken URL.
std::optional<Span> password_span(std::string_view text) {
  const CurlUrl url(curl_url());
  if (has_control_character(text) || parse(url.get(), std::string(text), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return password_of_broken_url(text);
  }
  char* password = nullptr;
  const CURLUcode rc = curl_url_get(url.get(), CURLUPART_PASSWORD, &password, 0);
  const CurlText owned(password);
  if (rc == CURLUE_NO_PASSWORD) return std::nullopt;
  const auto span = password_of_url(text);
  if (rc == CURLUE_OK && span && text.substr(span->begin, span->end - span->begin) == owned.get()) return span;
  return password_of_broken_url(text);
}

}  // namespace

// Runs on every request, so the usual URL is read by hand: the scheme and the
// authority are all the pool needs, and libcurl checks the rest when it sends.
Result<RequestUrl, ClientError> parse_request_url(std::string_view text) {
  if (has_control_character(text)) return fail(ClientError("bad uri: control character in the URL"));
  const std::size_t scheme_end = scheme_length(text);
  // No scheme is guessed: "localhost:8888/x" is not taken for an http URL.
  if (scheme_end == 0) return fail(ClientError("bad uri: " + url_problem(std::string(text)).value_or("no scheme")));
  RequestUrl result;
  result.scheme = text.substr(0, scheme_end);
  for (char& c : result.scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (result.scheme != "http" && result.scheme != "https") return fail(ClientError("bad uri: unsupported scheme"));
  const std::size_t authority = scheme_end + 3;
  const std::size_t authority_end = std::min(text.find_first_of("/?#", authority), text.size());
  result.origin = result.scheme;
  result.origin += text.substr(scheme_end, authority_end - scheme_end);
  return result;
}

std::optional<std::string> url_problem(const std::string& text) {
  const CurlUrl url(curl_url());
  const CURLUcode rc = parse(url.get(), text);
  if (rc == CURLUE_OK) return std::nullopt;
  return url_problem_text(rc);
}

std::string url_problem_text(CURLUcode code) {
  const std::string_view text = curl_url_strerror(code);
  if (!names_the_library(text)) return std::string(text);
  return code == CURLUE_LACKS_IDN ? "international host names are not supported" : "malformed URL";
}

std::optional<std::string> without_credentials(std::string_view url) {
  const CurlUrl parsed(curl_url());
  if (parse(parsed.get(), std::string(url)) != CURLUE_OK) return std::nullopt;
  for (const CURLUPart credentials : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS}) {
    if (curl_url_set(parsed.get(), credentials, nullptr, 0) != CURLUE_OK) return std::nullopt;
  }
  std::string text = part(parsed.get(), CURLUPART_URL);
  if (text.empty()) return std::nullopt;
  return text;
}

std::string shown_url(std::string_view url) {
  const auto password = password_span(url);
  if (!password) return std::string(url);
  std::string shown(url.substr(0, password->begin));
  return shown.append(kPasswordMark).append(url.substr(password->end));
}

std::optional<std::string> normalized_proxy_url(std::string_view text) {
  static constexpr std::array<std::string_view, 6> kSchemes = {"http", "https", "socks4", "socks4a", "socks5", "socks5h"};
  const CurlUrl url(curl_url());
  // A proxy given without scheme is an http proxy.
  const std::string owned = text.find("://") == std::string_view::npos ? "http://" + std::string(text) : std::string(text);
  if (parse(url.get(), owned, CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return std::nullopt;
  const std::string scheme = part(url.get(), CURLUPART_SCHEME);
  bool known = false;
  for (std::string_view s : kSchemes) known = known || s == scheme;
  if (!known || part(url.get(), CURLUPART_HOST).empty()) return std::nullopt;
  return part(url.get(), CURLUPART_URL);
}

}  // namespace pelk::api
