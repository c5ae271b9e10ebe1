#pragma once
// The texts of the HTTP client's failures, named from libcurl's result codes
// in words of our own: no text names libcurl or its options, and every part
// that quotes a caller or a node goes through the redaction rule.

#include <curl/curl.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "pelk/api/error.hpp"

namespace pelk::api {

// What a failed transfer left behind. Every member has an initializer, so
// that a designated initializer may leave any of them out.
struct TransferFailure {
  CURLcode code = CURLE_OK;
  std::string_view detail{};           // libcurl's error buffer; may be empty
  long os_errno = 0;                   // the last error of the operating system, 0 for none
  long proxy_connect_status = 0;       // the proxy's answer to CONNECT, 0 for none
  std::string_view content_encoding{}; // of the reply being read
  bool request_sent = false;           // so the failure is the reply's
  bool in_head = false;                // the request went out, the reply's head did not end
  std::size_t head_bytes = 0;          // of that head, so far
};

// The client error: "io: Connection refused", "protocol: ...", and so on.
ClientError client_error(const TransferFailure& failure);

// A request that could not be set up: "other: out of memory", or
// "other: cannot set up a request: {detail}".
ClientError setup_error(CURLcode code);

// Whether a text of libcurl's names libcurl or its interface, and so must not
// reach callers.
bool names_the_library(std::string_view text);

// "response header is too big: {size} > {limit}": what was read against a
// bound on heads, and the bound.
std::string head_too_big_text(std::size_t size, std::size_t limit);
// "the response body is larger than request limit: {limit}".
std::string body_too_big_text();
// "protocol: the reply took more than {bytes} bytes on the wire beside {n}
// per byte of body".
std::string wire_bound_text();

}  // namespace pelk::api
