#include "api/exchange.hpp"

#include <strings.h>

#include <cstdint>

#include "api/client_error_text.hpp"
#include "api/limits.hpp"
#include "api/url.hpp"

namespace pelk::api {
namespace {

// The wire is measured once in so many rounds of the transfer loop, which
// leaves a usual reply of a few rounds unmeasured and costs it nothing.
constexpr unsigned kRoundsPerWireCheck = 16;

// What the callbacks of one transfer work on.
struct Progress {
  Progress(EasyHandle& handle, Exchange& exchange, bool at_most_once)
      : handle(handle), exchange(exchange), at_most_once(at_most_once) {}
  EasyHandle& handle;
  Exchange& exchange;
  bool at_most_once;  // a POST
  std::size_t head_bytes = 0;      // of the head being read; 0 between heads
  std::size_t all_head_bytes = 0;  // of every head and trailer of the reply
  std::string content_encoding;
  unsigned rounds = 0;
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
// that ends the head included, and then with each trailer line; libcurl
// gives up when it returns less. libcurl hands over a head only once it
// took its first line for a status line.
std::size_t on_head_line(char* data, std::size_t size, std::size_t count, void* user) {
  Progress& progress = *static_cast<Progress*>(user);
  Exchange& exchange = progress.exchange;
  const std::string_view line(data, size * count);
  progress.all_head_bytes += line.size();
  if (progress.all_head_bytes > kMaxAllHeadsBytes) {
    exchange.failure = ClientError(head_too_big_text(progress.all_head_bytes, kMaxAllHeadsBytes));
    return 0;
  }
  if (exchange.head_complete) return line.size();  // a trailer
  if (progress.head_bytes == 0) {
    // A new head: an interim 1xx reply is followed by the final one.
    exchange.status = status_of(line);
    exchange.has_location = false;
    progress.content_encoding.clear();
  }
  progress.head_bytes += line.size();
  if (progress.head_bytes > kMaxHeadBytes) {
    exchange.failure = ClientError(head_too_big_text(progress.head_bytes, kMaxHeadBytes));
    return 0;
  }
  if (is_blank_line(line)) {
    exchange.head_complete = exchange.status >= 200;
    if (!exchange.head_complete) progress.head_bytes = 0;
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

// Called in each round of the transfer loop, after what came was read and
// handed on, and about once a second while nothing comes; the transfer stops
// when it returns non-zero. The bytes read are measured at the socket:
// libcurl's own count leaves out the chunk framing.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  Progress& progress = *static_cast<Progress*>(user);
  if (++progress.rounds % kRoundsPerWireCheck != 0) return 0;
  const std::optional<std::uint64_t> taken = progress.handle.wire_bytes();
  if (!taken || *taken <= wire_bound(progress.exchange.body.size())) return 0;
  progress.exchange.failure = ClientError(wire_bound_text());
  return 1;
}

// A POST goes out at most once: the node may have acted on it. libcurl
// sends a request again on a new connection when a reused one closed before
// the first byte of a reply, and readies each sending with this call; once a
// request has gone out, the call after it ends the transfer. A request that
// went out in no part, as when a pooled connection is found dead at once,
// may still go out on a new one.
int on_request_ready(void* user, char*, char*, int, int) {
  Progress& progress = *static_cast<Progress*>(user);
  if (!progress.at_most_once) return CURL_PREREQFUNC_OK;
  long sent = 1;  // when it cannot be told, as if it went out
  if (curl_easy_getinfo(progress.handle.get(), CURLINFO_REQUEST_SIZE, &sent) != CURLE_OK) sent = 1;
  if (sent == 0) return CURL_PREREQFUNC_OK;
  // The connection closed without a byte of reply.
  progress.exchange.failure = ClientError("io: Empty reply from server");
  return CURL_PREREQFUNC_ABORT;
}

// A URL libcurl does not take, whose place the handle's last URL would take.
std::optional<ClientError> set_url(EasyHandle& handle, const std::string& url) {
  const CURLcode code = Options(handle.get()).set(CURLOPT_URL, url.c_str()).result();
  if (code == CURLE_OK) return std::nullopt;
  if (code == CURLE_OUT_OF_MEMORY) return ClientError::out_of_memory();
  // libcurl takes no text of more than 8,000,000 bytes.
  return ClientError("bad uri: URL too long");
}

CURLcode set_request(EasyHandle& handle, const Request& request, Progress& progress) {
  Options options(handle.get());
  if (request.method == HttpMethod::Post) {
    options.set(CURLOPT_POST, 1L)
        .set(CURLOPT_POSTFIELDS, request.body.data())
        .set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()))
        .set(CURLOPT_HTTPHEADER, handle.post_headers());
  } else {
    options.set(CURLOPT_HTTPGET, 1L).set(CURLOPT_HTTPHEADER, nullptr);
  }
  return options.set(CURLOPT_PREREQFUNCTION, on_request_ready)
      .set(CURLOPT_PREREQDATA, &progress)
      .set(CURLOPT_HEADERFUNCTION, on_head_line)
      .set(CURLOPT_HEADERDATA, &progress)
      .set(CURLOPT_WRITEFUNCTION, on_body)
      .set(CURLOPT_WRITEDATA, &progress)
      .set(CURLOPT_XFERINFOFUNCTION, on_progress)
      .set(CURLOPT_XFERINFODATA, &progress)
      .set(CURLOPT_NOPROGRESS, 0L)
      .result();
}

// A number libcurl keeps about the transfer, or 0 when it cannot be had.
long info_number(const EasyHandle& handle, CURLINFO info) {
  long value = 0;
  if (curl_easy_getinfo(handle.get(), info, &value) != CURLE_OK) return 0;
  return value;
}

ClientError failure_of(const EasyHandle& handle, const Request& request, CURLcode code, const Progress& progress) {
  TransferFailure failure;
  failure.code = code;
  failure.detail = handle.error_text();
  // libcurl's own text here does not say what is wrong with the URL.
  const std::optional<std::string> url_problem_text =
      code == CURLE_URL_MALFORMAT ? url_problem(request.url) : std::nullopt;
  if (url_problem_text) failure.detail = *url_problem_text;
  failure.os_errno = info_number(handle, CURLINFO_OS_ERRNO);
  failure.proxy_connect_status = info_number(handle, CURLINFO_HTTP_CONNECTCODE);
  failure.request_sent = info_number(handle, CURLINFO_REQUEST_SIZE) > 0;
  failure.content_encoding = progress.content_encoding;
  failure.in_head = failure.request_sent && !progress.exchange.head_complete;
  failure.head_bytes = progress.head_bytes;
  return client_error(failure);
}

// Sets the handle up for the request and runs it; what came of it is in
// progress.exchange.
void transfer(EasyHandle& handle, const Request& request, Progress& progress) {
  Exchange& exchange = progress.exchange;
  if (auto refused = set_url(handle, request.url)) {
    exchange.failure = std::move(refused);
    return;
  }
  if (const CURLcode set = set_request(handle, request, progress); set != CURLE_OK) {
    exchange.failure = setup_error(set);
    return;
  }
  handle.clear_error_text();
  const CURLcode code = curl_easy_perform(handle.get());
  if (code != CURLE_OK) {
    // A callback that gave up has named the failure already.
    if (!exchange.failure) exchange.failure = failure_of(handle, request, code, progress);
    return;
  }
  // libcurl ends a transfer well when the connection closes within a head.
  if (!exchange.head_complete) {
    exchange.failure = ClientError("io: connection closed before the reply head ended");
    return;
  }
  const char* redirect_url = nullptr;
  if (curl_easy_getinfo(handle.get(), CURLINFO_REDIRECT_URL, &redirect_url) == CURLE_OK && redirect_url != nullptr) {
    exchange.redirect_url = redirect_url;
  }
}

// Points the handle away from the request's body and from its Progress,
// which end with the exchange, so that a pooled handle keeps no pointer into
// them; the next request sets its own.
CURLcode forget_request(EasyHandle& handle) {
  return Options(handle.get())
      .set(CURLOPT_POSTFIELDS, nullptr)
      .set(CURLOPT_PREREQDATA, nullptr)
      .set(CURLOPT_HEADERDATA, nullptr)
      .set(CURLOPT_WRITEDATA, nullptr)
      .set(CURLOPT_XFERINFODATA, nullptr)
      .result();
}

}  // namespace

Exchange perform_exchange(EasyHandle& handle, const Request& request) {
  Exchange exchange;
  Progress progress(handle, exchange, request.method == HttpMethod::Post);
  handle.start_wire_count();
  transfer(handle, request, progress);
  const CURLcode forgotten = forget_request(handle);
  if (forgotten != CURLE_OK && !exchange.failure) exchange.failure = setup_error(forgotten);
  return exchange;
}

}  // namespace pelk::api
