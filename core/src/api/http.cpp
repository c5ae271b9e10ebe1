/*
 * Sends requests for HttpAgent through pooled easy handles, follows redirects up to a limit, and
 * parses the final reply's body as JSON. Each turn of the request loop reduces the URL to its
 * origin, takes a handle for that origin from the pool, performs one exchange and puts the handle
 * back before looking at the outcome. A failed exchange becomes a connection error or a JSON
 * error, depending on whether the final reply's head had been read. The proxy settings are read
 * from the environment once, when the agent is made, and the pool keeps them.
 */
#include "pelk/api/http.hpp"

#include <utility>

#include "api/connection_pool.hpp"
#include "api/exchange.hpp"
#include "api/proxy.hpp"
#include "api/url.hpp"
#include "pelk/json/reader.hpp"
#include "pelk/text.hpp"

namespace pelk::api {

struct HttpAgent::Impl {
  explicit Impl(ProxySettings proxy) : pool(std::move(proxy)) {}
  ConnectionPool pool;
};

namespace {

// Checked before a redirect is followed, with the count starting at 0: redirects 1 to 10 are
// followed, and an 11th redirect reply fails with "too many redirects".
constexpr int kMaxRedirects = 10;

// Whether the reply sends the request elsewhere; a redirect status without a
// Location is an ordinary reply.
bool is_redirect(const Exchange& exchange) {
  const long status = exchange.status;
  return exchange.has_location && (status == 301 || status == 302 || status == 303 || status == 307 || status == 308);
}

// A failure after the final reply's head is a failure to read its body.
HttpError failure_of(const Exchange& exchange) {
  // Needs exchange.failure to be set. Once a non-redirect final head has arrived, only the body
  // can have failed, so the error is reported as JSON. Otherwise, with no head or a redirect
  // reply, it is a connection error.
  if (exchange.head_complete && !is_redirect(exchange)) {
    return HttpError::json(ClientError("json: " + exchange.failure->message()));
  }
  return HttpError::connection(*exchange.failure);
}

Result<HttpReply, HttpError> read_reply(Exchange exchange) {
  // The whole body must be one JSON value, so an empty or truncated body fails here as "json:
  // ...".
  PELK_TRY(json::Value body, json::parse(exchange.body),
           [](const json::JsonError& e) { return HttpError::json(ClientError("json: " + e.message())); });
  return HttpReply{static_cast<std::uint16_t>(exchange.status), std::move(body)};
}

// The request that follows a redirect: to the new URL, without the user name
// and password of the old one; 303 and, for POST, 301 and 302 turn into GET.
Result<Request, HttpError> redirected(Request request, const Exchange& exchange) {
  // Credentials are stripped before the scheme check, so a Location carrying a user name and
  // password never sends them on.
  auto url = without_credentials(exchange.redirect_url);
  if (!url) return fail(HttpError::connection(ClientError("redirect failed")));
  auto target = parse_request_url(*url);
  if (!target.ok() || (target->scheme != "http" && target->scheme != "https")) {
    return fail(HttpError::connection(ClientError("redirect failed")));
  }
  // Only redirect statuses reach this point, so status <= 302 means 301 or 302. For example, POST
  // with 302 becomes GET with no body, while POST with 307 keeps both.
  if (exchange.status == 303 || (request.method == HttpMethod::Post && exchange.status <= 302)) {
    request.method = HttpMethod::Get;
    request.body = {};
  }
  request.url = std::move(*url);
  return request;
}

}  // namespace

// The environment is read here only, so later changes to it do not reach this agent.
HttpAgent::HttpAgent() : impl_(std::make_unique<Impl>(proxy_settings_from_environment())) {}
HttpAgent::~HttpAgent() = default;
HttpAgent::HttpAgent(HttpAgent&&) noexcept = default;
HttpAgent& HttpAgent::operator=(HttpAgent&&) noexcept = default;

Result<HttpReply, HttpError> HttpAgent::request(HttpMethod method, const std::string& url,
                                                std::string_view body) const {
  Request request{method, url, body};
  for (int redirects = 0;; ++redirects) {
    PELK_TRY(RequestUrl target, parse_request_url(request.url), HttpError::connection);
    PELK_TRY(std::unique_ptr<EasyHandle> handle, impl_->pool.take(target.origin), HttpError::connection);
    Exchange exchange = perform_exchange(*handle, request);
    // Runs before the outcome is checked, so failed and redirected exchanges return their handle
    // as well.
    impl_->pool.put_back(std::move(target.origin), std::move(handle));
    if (exchange.failure) return fail(failure_of(exchange));
    if (!is_redirect(exchange)) return read_reply(std::move(exchange));
    if (redirects == kMaxRedirects) return fail(HttpError::connection(ClientError("too many redirects")));
    // Replaces the request with the redirected one. The next turn parses its URL again and may
    // draw a handle for another origin.
    PELK_TRY(request, redirected(std::move(request), exchange));
  }
}

std::string HttpAgent::debug_string() const {
  const ProxySettings& settings = impl_->pool.proxy();
  std::string proxy = "None";
  // The proxy URL may hold a password, which shown_url masks as "***".
  if (settings.proxy) proxy = "Some(" + debug_quote(shown_url(*settings.proxy)) + ")";
  return "HttpAgent { proxy: " + proxy + ", no_proxy: " + debug_quote(settings.no_proxy) + " }";
}

}  // namespace pelk::api
