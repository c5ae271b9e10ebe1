#pragma once
// The texts of the HTTP client's failures, named from libcurl's result codes.

#include <curl/curl.h>

#include <string>
#include <string_view>

namespace pelk::api {

// What a failed transfer left behind.
struct TransferFailure {
  CURLcode code = CURLE_OK;
  std::string_view detail;             // libcurl's error buffer; may be empty
  long os_errno = 0;                   // the last error of the operating system, 0 for none
  long proxy_connect_status = 0;       // the proxy's answer to CONNECT, 0 for none
  std::string_view content_encoding;   // of the reply being read
};

// The client text: "io: Connection refused", "protocol: ...", and so on.
std::string client_error_text(const TransferFailure& failure);

}  // namespace pelk::api
