#pragma once
// One libcurl easy handle, set up with the options that every request of an
// agent shares. A handle keeps at most one connection open between requests,
// and is used only by the process that opened it.

#include <curl/curl.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "api/proxy.hpp"
#include "api/wire_count.hpp"
#include "pelk/api/error.hpp"
#include "pelk/result.hpp"

namespace pelk::api {

// Sets options of one handle in a row and keeps the first failure, so that a
// run of settings is checked once:
//   Options options(curl);
//   options.set(CURLOPT_HTTPGET, 1L).set(CURLOPT_URL, url);
//   if (options.result() != CURLE_OK) ...
class Options {
 public:
  explicit Options(CURL* curl) : curl_(curl) {}

  template <class Value>
  Options& set(CURLoption option, Value value) {
    // The function, not libcurl's macro of the same name: the macro checks
    // value against option only when option is a constant.
    if (result_ == CURLE_OK) result_ = (curl_easy_setopt)(curl_, option, value);
    return *this;
  }
  CURLcode result() const { return result_; }

 private:
  CURL* curl_;
  CURLcode result_ = CURLE_OK;
};

class EasyHandle {
 public:
  // Runs libcurl's global set-up the first time, once in the process. Fails
  // with "other: out of memory" or "other: cannot set up a request: ...".
  static Result<std::unique_ptr<EasyHandle>, ClientError> create(const ProxySettings& proxy);
  ~EasyHandle();
  EasyHandle(const EasyHandle&) = delete;
  EasyHandle& operator=(const EasyHandle&) = delete;

  CURL* get() const { return curl_; }
  // libcurl's text for the last failure; empty when it wrote none.
  const char* error_text() const { return error_.data(); }
  void clear_error_text() { error_[0] = '\0'; }
  // Whether the connection of the last request is still open for reuse.
  bool has_open_connection() const { return !wire_.sockets().empty(); }
  // Whether the open connection waits for a request as it should: nothing to
  // read, not ended by the peer. Bytes waiting there answer no request of
  // ours (a 408 before the server closed, a reply nobody asked for), and
  // would be read as the reply to the next one.
  bool connection_is_quiet() const;
  // Begins the count of the bytes the next exchange takes off the wire.
  void start_wire_count() { wire_.restart(); }
  // The bytes the exchange has read from the handle's sockets so far, as the
  // kernel counts them (before TLS and HTTP take anything off); nothing when
  // they cannot be had.
  std::optional<std::uint64_t> wire_bytes();
  // The headers of a POST: our content type, and no "Expect: 100-continue",
  // which would make larger bodies wait for the server's go-ahead.
  curl_slist* post_headers() const { return post_headers_; }

 private:
  explicit EasyHandle(CURL* curl);

  static int on_socket_opened(void* handle, curl_socket_t socket, curlsocktype purpose);
  static int on_socket_closed(void* handle, curl_socket_t socket);

  CURL* curl_;
  // A child made by fork() shares the connection with this process, and
  // must leave it alone.
  pid_t opened_by_;
  curl_slist* post_headers_ = nullptr;
  // The sockets libcurl holds open for this handle (the connection's, and
  // while it connects, the attempts that race for it), and what each took.
  WireCount wire_;
  std::array<char, CURL_ERROR_SIZE> error_{};
};

}  // namespace pelk::api
