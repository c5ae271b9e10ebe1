#pragma once
// One libcurl easy handle, set up with the options that every request of an
// agent shares. A handle keeps at most one connection open between requests.

#include <curl/curl.h>

#include <array>

#include "api/proxy.hpp"

namespace pelk::api {

class EasyHandle {
 public:
  // Runs libcurl's global set-up the first time, once in the process.
  explicit EasyHandle(const ProxySettings& proxy);
  ~EasyHandle();
  EasyHandle(const EasyHandle&) = delete;
  EasyHandle& operator=(const EasyHandle&) = delete;

  CURL* get() const { return curl_; }
  // libcurl's text for the last failure; empty when it wrote none.
  const char* error_text() const { return error_.data(); }
  void clear_error_text() { error_[0] = '\0'; }
  // Whether the connection of the last request is still open for reuse.
  bool has_open_connection() const;

 private:
  CURL* curl_;
  std::array<char, CURL_ERROR_SIZE> error_{};
};

}  // namespace pelk::api
