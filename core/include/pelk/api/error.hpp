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
class ClientError final : public TextError {
 public:
  using TextError::TextError;
  // "other: out of memory": memory could not be had.
  static ClientError out_of_memory() {
    ClientError error("other: out of memory");
    error.out_of_memory_ = true;
    return error;
  }

  // Its text is the client's, so a lack of memory is marked here rather
  // than by an OutOfMemory cause.
  bool marks_out_of_memory() const override { return out_of_memory_; }

 private:
  bool out_of_memory_ = false;
};

enum class HttpErrorKind : std::uint8_t { HttpError, ConnectionError, JsonError };

// The text (ErrorFamily::text) is the node's message of the HttpError
// variant; empty for the others, whose source is a ClientError.
class HttpError final : public ErrorFamily<HttpErrorKind> {
 public:
  // "http status: {code} - error: {message}": an error status (400..599).
  static HttpError status(std::uint16_t code, std::string message) {
    return {Kind::HttpError, code, std::move(message), nullptr};
  }
  // No reply could be had; the message is the client error's text.
  static HttpError connection(ClientError source) {
    return {Kind::ConnectionError, 0, {}, make_cause(std::move(source))};
  }
  // A reply came but its body could not be read as one JSON document; the
  // message is the client error's text, which begins "json: ".
  static HttpError json(ClientError source) { return {Kind::JsonError, 0, {}, make_cause(std::move(source))}; }

  // The HTTP status of the HttpError variant; 0 for the others.
  std::uint16_t code() const { return code_; }

  std::string message() const override;
  // The plain structure form: HttpError { code: 404, message: "null" },
  // ConnectionError { source: ".." }, JsonError { source: ".." }.
  std::string debug_string() const;

 private:
  HttpError(Kind kind, std::uint16_t code, std::string message, ErrorPtr source)
      : ErrorFamily(kind, std::move(message), std::move(source)), code_(code) {}

  std::uint16_t code_;
};

}  // namespace pelk::api
