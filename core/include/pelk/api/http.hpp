#pragma once
// The HTTP agent behind APIClient: the only place that knows the HTTP
// library. One agent owns one pool of connections, holds the proxy settings
// read from the environment when it was made, and can be used from several
// threads at once.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pelk/api/error.hpp"
#include "pelk/json/value.hpp"
#include "pelk/result.hpp"

namespace pelk::api {

// A reply whose body was read as one JSON document.
struct HttpReply {
  std::uint16_t status = 0;
  json::Value body;
};

enum class HttpMethod : std::uint8_t { Get, Post };

class HttpAgent {
 public:
  // Reads the proxy settings of the environment (NO_PROXY, ALL_PROXY,
  // HTTPS_PROXY, HTTP_PROXY, each upper then lower case) now; does no I/O.
  HttpAgent();
  ~HttpAgent();
  HttpAgent(HttpAgent&&) noexcept;
  HttpAgent& operator=(HttpAgent&&) noexcept;

  // Sends one request and reads the whole reply, body as JSON, following up
  // to 10 redirects without carrying credentials along. An error status is
  // an ordinary reply. Fails with HttpError::connection when no
  // reply was had, with HttpError::json when the body could not be read
  // (over the limit, cut off, not decodable, not one JSON document). A POST
  // body is sent as "application/json; charset=utf-8".
  Result<HttpReply, HttpError> request(HttpMethod method, const std::string& url, std::string_view body) const;

  // The agent's own debug form, shown inside APIClient's.
  std::string debug_string() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pelk::api
