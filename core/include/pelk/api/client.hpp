#pragma once
// APIClient: a small blocking JSON client for a node's HTTP API. It joins a
// fixed endpoint with a path, sends GET or POST, reads the reply body as one
// JSON document and judges the HTTP status. Immutable once made; shared by
// reference count and safe to use from several threads at once.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pelk/api/error.hpp"
#include "pelk/api/http.hpp"
#include "pelk/json/value.hpp"
#include "pelk/result.hpp"

namespace pelk::api {

class APIClient {
 public:
  // Keeps endpoint without its trailing "/" characters and makes a fresh
  // agent, which reads the proxy settings of the environment now. Never
  // fails and does no I/O.
  static std::shared_ptr<const APIClient> create(std::string_view endpoint);

  const std::string& endpoint() const { return endpoint_; }
  // The endpoint as texts show it: a password in it as "***", the rest as it
  // stands. Requests still carry the password.
  std::string shown_endpoint() const;

  // GET of endpoint + path (no "/" inserted), under the status rule.
  Result<json::Value, HttpError> get(std::string_view path) const;
  // POST of params as pretty JSON to endpoint + path, under the status rule.
  Result<json::Value, HttpError> call(std::string_view path, const json::Value& params) const;
  // The same POST; the reply is returned whatever its status.
  Result<json::Value, HttpError> call_unchecked(std::string_view path, const json::Value& params) const;

  // APIClient { endpoint: "...", agent: ... }, with the shown endpoint.
  std::string debug_string() const;

  APIClient(std::string endpoint, HttpAgent agent);

 private:
  // The POST that call and call_unchecked share.
  Result<HttpReply, HttpError> post(std::string_view path, const json::Value& params) const;

  std::string endpoint_;
  HttpAgent agent_;
};

// The status rule shared by get and call: a status from 400 to 599 gives
// HttpError with the reply's member "error" as compact JSON ("null" when it
// has none); any other status gives the reply's value.
Result<json::Value, HttpError> return_checked_json_response(HttpReply reply);

}  // namespace pelk::api
