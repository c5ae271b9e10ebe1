#pragma once
// HttpError: the one error type of the node API client, and ClientError, the
// HTTP client's own error that it carries as a cause.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "pelk/error.hpp"

namespace pelk::api {

// A failure of the HTTP client: one text, such as "io: Connection refused",
// "too many redirects" or "json: expected value at line 1 column 1". It has
// no cause of its own.
class ClientError final : public Error {
 public:
  explicit ClientError(std::string text) : text_(std::move(text)) {}
  // "other: out of memory": memory could not be had.
  static ClientError out_of_memory() {
    ClientError error("other: out of memory");
    error.out_of_memory_ = true;
    return error;
  }

  std::string message() const override { return text_; }
  // Its text is the client's, so a lack of memory is marked here rather
  // than by an OutOfMemory cause.
  bool marks_out_of_memory() const override { return out_of_memory_; }

 private:
  std::string text_;
  bool out_of_memory_ = false;
};

class HttpError final : public Error {
 public:
  enum class Kind : std::uint8_t { HttpError, ConnectionError, JsonError };

  // "http status: {code} - error: {message}": an error status (400..599).
  static HttpError status(std::uint16_t code, std::string message) {
    return {Kind::HttpError, code, std::move(message), nullptr};
  }
  // No reply could be had; the message is the client error's text.
  static HttpError connection(ClientError source) {
    return {Kind::ConnectionError, 0, {}, std::make_shared<const ClientError>(std::move(source))};
  }
  // A reply came but its body could not be read as one JSON document; the
  // message is the client error's text, which begins "json: ".
  static HttpError json(ClientError source) {
    return {Kind::JsonError, 0, {}, std::make_shared<const ClientError>(std::move(source))};
  }

  Kind kind() const { return kind_; }
  // The HTTP status of the HttpError variant; 0 for the others.
  std::uint16_t code() const { return code_; }
  const ClientError* source() const { return source_.get(); }

  std::string message() const override;
  const Error* cause() const override { return source_.get(); }
  // The plain structure form: HttpError { code: 404, message: "null" },
  // ConnectionError { source: ".." }, JsonError { source: ".." }.
  std::string debug_string() const;

 private:
  HttpError(Kind kind, std::uint16_t code, std::string message, std::shared_ptr<const ClientError> source)
      : kind_(kind), code_(code), message_(std::move(message)), source_(std::move(source)) {}

  Kind kind_;
  std::uint16_t code_;
  std::string message_;
  std::shared_ptr<const ClientError> source_;
};

}  // namespace pelk::api
