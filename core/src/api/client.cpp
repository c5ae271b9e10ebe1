/*
 * Sends JSON requests to one endpoint through an HttpAgent. Each request's URL is the endpoint
 * followed by the path. get uses no body, and call and call_unchecked POST the parameters as
 * pretty JSON. The checked forms pass replies through return_checked_json_response, which turns a
 * 4xx or 5xx status into an error.
 */
#include "pelk/api/client.hpp"

#include <utility>

#include "api/url.hpp"
#include "pelk/json/writer.hpp"
#include "pelk/secret.hpp"
#include "pelk/text.hpp"

namespace pelk::api {

APIClient::APIClient(std::string endpoint, HttpAgent agent) : endpoint_(std::move(endpoint)), agent_(std::move(agent)) {}

std::shared_ptr<const APIClient> APIClient::create(std::string_view endpoint) {
  // "/" is one byte that never occurs inside a multi-byte UTF-8 character,
  // so stripping bytes never cuts one.
  while (!endpoint.empty() && endpoint.back() == '/') endpoint.remove_suffix(1);
  return std::make_shared<const APIClient>(std::string(endpoint), HttpAgent());
}

Result<json::Value, HttpError> APIClient::get(std::string_view path) const {
  PELK_TRY(HttpReply reply, agent_.request(HttpMethod::Get, endpoint_ + std::string(path), {}));
  return return_checked_json_response(std::move(reply));
}

Result<json::Value, HttpError> APIClient::call(std::string_view path, const json::Value& params) const {
  PELK_TRY(HttpReply reply, post(path, params));
  return return_checked_json_response(std::move(reply));
}

Result<json::Value, HttpError> APIClient::call_unchecked(std::string_view path, const json::Value& params) const {
  PELK_TRY(HttpReply reply, post(path, params));
  // The body is returned whatever the reply's status.
  return std::move(reply.body);
}

Result<HttpReply, HttpError> APIClient::post(std::string_view path, const json::Value& params) const {
  return agent_.request(HttpMethod::Post, endpoint_ + std::string(path), json::to_pretty_string(params));
}

std::string APIClient::shown_endpoint() const { return shown_url(endpoint_); }

std::string APIClient::debug_string() const {
  // The endpoint is given as shown_url renders it, not as stored.
  return "APIClient { endpoint: " + debug_quote(shown_endpoint()) + ", agent: " + agent_.debug_string() + " }";
}

Result<json::Value, HttpError> return_checked_json_response(HttpReply reply) {
  // Only 400 to 599 fail; a 302 passes its body through, and a 500 with no "error" field reports
  // "null".
  if (reply.status < 400 || reply.status > 599) return std::move(reply.body);
  const json::Value* error = reply.body.find("error");
  // The node's words, which may echo what it was sent.
  return fail(HttpError::status(reply.status, error != nullptr ? json::to_string(shown_value(*error)) : "null"));
}

}  // namespace pelk::api
