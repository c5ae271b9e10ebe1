/*
 * Builds HttpError texts: an HTTP status kind shows its code and text, and the other kinds show
 * the message of their source.
 */
#include "pelk/api/error.hpp"

#include "pelk/text.hpp"

namespace pelk::api {

std::string HttpError::message() const {
  if (kind() == Kind::HttpError) return "http status: " + std::to_string(code_) + " - error: " + text();
  return source()->message();
}

std::string HttpError::debug_string() const {
  switch (kind()) {
    case Kind::HttpError:
      return "HttpError { code: " + std::to_string(code_) + ", message: " + debug_quote(text()) + " }";
    case Kind::ConnectionError: return "ConnectionError { source: " + debug_quote(source()->message()) + " }";
    case Kind::JsonError: return "JsonError { source: " + debug_quote(source()->message()) + " }";
  }
  // Reached only for a kind value outside the three handled cases.
  return {};
}

}  // namespace pelk::api
