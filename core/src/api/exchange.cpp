#include "api/exchange.hpp"

#include <strings.h>

#include <cstdint>

#include "api/client_error_text.hpp"
#include "api/url.hpp"

namespace pelk::api {
namespace {

// What the callbacks of one transfer work on.
struct Progress {
  explicit Progress(Exchange& exchange) : exchange(exchange) {}
  Exchange& exchange;
  std::size_t head_bytes = 0;
  std::string content_encoding;
};

bool is_blank_line(std::string_view line) { return line == "\r\n" || line == "\n"; }

// The value of a header line "Name: value\r\n" when its name is name.
std::optional<std::string_view> header_value(std::string_view line, std::string_view name) {
  const std::size_t colon = line.find(':');
  if (colon != name.size() || strncasecmp(line.data(), name.data(), name.size()) != 0) return std::nullopt;
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ')) value.remove_suffix(1);
  return value;
}

// "HTTP/1.1 200 OK": the three digits after the version.
long status_of(std::string_view status_line) {
  const std::size_t blank = status_line.find(' ');
  if (blank == std::string_view::npos || status_line.size() < blank + 4) return 0;
  long status = 0;
  for (char c : status_line.substr(blank + 1, 3)) {
    if (c < '0' || c > '9') return 0;
    status = status * 10 + (c - '0');
  }
  return status;
}

// Called with each line of each head, the status line and the blank line
// that ends the head included; libcurl gives up when it returns less.
std::size_t on_head_line(char* data, std::size_t size, std::size_t count, void* user) {
  Progress& progress = *static_cast<Progress*>(user);
  Exchange& exchange = progress.exchange;
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A new head: an interim 1xx reply is followed by the final one.
    exchange.status = status_of(line);
    exchange.has_location = false;
    progress.head_bytes = 0;
    progress.content_encoding.clear();
  }
  progress.head_bytes += line.size();
  if (progress.head_bytes > kMaxHeadBytes) {
    exchange.failure = ClientError(head_too_big_text(progress.head_bytes));
    return 0;
  }
  if (is_blank_line(line)) {
    exchange.head_complete = exchange.status >= 200;
  } else if (const auto encoding = header_value(line, "Content-Encoding")) {
    progress.content_encoding = *encoding;
  } else if (header_value(line, "Location")) {
    exchange.has_location = true;
  }
  return line.size();
}

// Called with each piece of the decoded body. The transfer stops as soon as
// the body passes the limit.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  Exchange& exchange = static_cast<Progress*>(user)->exchange;
  const std::size_t length = size * count;
  if (length > kMaxBodyBytes - exchange.body.size()) {
    exchange.failure = ClientError(body_too_big_text());
    return 0;
  }
  exchange.body.append(data, length);
  return length;
}

// The POST headers: our content type, and no "Expect: 100-continue", which
// would make larger bodies wait for the server's go-ahead.
curl_slist* post_headers() {
  struct Headers {
    curl_slist* list = nullptr;
    Headers() {
      list = curl_slist_append(list, "Content-Type: application/json; charset=utf-8");
      list = curl_slist_append(list, "Expect:");
    }
    ~Headers() { curl_slist_free_all(list); }
  };
  static const Headers headers;
  return headers.list;
}

void set_request(CURL* curl, const Request& request, Progress& progress) {
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  if (request.method == HttpMethod::Post) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, post_headers());
  } else {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  }
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_head_line);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &progress);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &progress);
}

ClientError failure_of(const EasyHandle& handle, const Request& request, CURLcode code, const Progress& progress) {
  TransferFailure failure;
  failure.code = code;
  failure.detail = handle.error_text();
  // libcurl's own text here does not say what is wrong with the URL.
  const std::optional<std::string> url_problem_text =
      code == CURLE_URL_MALFORMAT ? url_problem(request.url) : std::nullopt;
  if (url_problem_text) failure.detail = *url_problem_text;
  curl_easy_getinfo(handle.get(), CURLINFO_OS_ERRNO, &failure.os_errno);
  curl_easy_getinfo(handle.get(), CURLINFO_HTTP_CONNECTCODE, &failure.proxy_connect_status);
  failure.content_encoding = progress.content_encoding;
  failure.in_head = progress.exchange.status != 0 && !progress.exchange.head_complete;
  failure.head_bytes = progress.head_bytes;
  return ClientError(client_error_text(failure));
}

}  // namespace

Exchange perform_exchange(EasyHandle& handle, const Request& request) {
  Exchange exchange;
  Progress progress(exchange);
  set_request(handle.get(), request, progress);
  handle.clear_error_text();
  const CURLcode code = curl_easy_perform(handle.get());
  if (code != CURLE_OK) {
    // A callback that gave up has named the failure already.
    if (!exchange.failure) exchange.failure = failure_of(handle, request, code, progress);
    return exchange;
  }
  curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &exchange.status);
  const char* redirect_url = nullptr;
  if (curl_easy_getinfo(handle.get(), CURLINFO_REDIRECT_URL, &redirect_url) == CURLE_OK && redirect_url != nullptr) {
    exchange.redirect_url = redirect_url;
  }
  return exchange;
}

}  // namespace pelk::api
