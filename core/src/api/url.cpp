#include "api/url.hpp"

#include <curl/curl.h>

#include <array>
#include <memory>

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

// No scheme is guessed: "localhost:8888/x" is not taken for an http URL.
CURLUcode parse(CURLU* url, const std::string& text) { return curl_url_set(url, CURLUPART_URL, text.c_str(), 0); }

std::string part(CURLU* url, CURLUPart which, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, which, &text, flags) != CURLUE_OK) return {};
  const CurlText owned(text);
  return owned.get();
}

}  // namespace

Result<RequestUrl, ClientError> parse_request_url(std::string text) {
  const CurlUrl url(curl_url());
  if (const CURLUcode rc = parse(url.get(), text); rc != CURLUE_OK) {
    return fail(ClientError(std::string("bad uri: ") + curl_url_strerror(rc)));
  }
  RequestUrl result;
  result.scheme = part(url.get(), CURLUPART_SCHEME);
  result.origin = result.scheme + "://" + part(url.get(), CURLUPART_HOST) + ":" +
                  part(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  result.text = std::move(text);
  return result;
}

std::optional<std::string> without_credentials(std::string_view url) {
  const CurlUrl parsed(curl_url());
  if (parse(parsed.get(), std::string(url)) != CURLUE_OK) return std::nullopt;
  curl_url_set(parsed.get(), CURLUPART_USER, nullptr, 0);
  curl_url_set(parsed.get(), CURLUPART_PASSWORD, nullptr, 0);
  curl_url_set(parsed.get(), CURLUPART_OPTIONS, nullptr, 0);
  return part(parsed.get(), CURLUPART_URL);
}

std::optional<std::string> normalized_proxy_url(std::string_view text) {
  static constexpr std::array<std::string_view, 6> kSchemes = {"http", "https", "socks4", "socks4a", "socks5", "socks5h"};
  const CurlUrl url(curl_url());
  // A proxy given without scheme is an http proxy.
  const std::string owned = text.find("://") == std::string_view::npos ? "http://" + std::string(text) : std::string(text);
  if (curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  const std::string scheme = part(url.get(), CURLUPART_SCHEME);
  bool known = false;
  for (std::string_view s : kSchemes) known = known || s == scheme;
  if (!known || part(url.get(), CURLUPART_HOST).empty()) return std::nullopt;
  return part(url.get(), CURLUPART_URL);
}

}  // namespace pelk::api
