#include "pelk/api/error.hpp"

#include "pelk/text.hpp"

namespace pelk::api {

std::string HttpError::message() const {
  if (kind_ == Kind::HttpError) return "http status: " + std::to_string(code_) + " - error: " + message_;
  return source_->message();
}

std::string HttpError::debug_string() const {
  switch (kind_) {
    case Kind::HttpError:
      return "HttpError { code: " + std::to_string(code_) + ", message: " + debug_quote(message_) + " }";
    case Kind::ConnectionError: return "ConnectionError { source: " + debug_quote(source_->message()) + " }";
    case Kind::JsonError: return "JsonError { source: " + debug_quote(source_->message()) + " }";
  }
  return {};
}

}  // namespace pelk::api
