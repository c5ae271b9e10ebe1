#pragma once
// The JSON reader's error: a syntax message or a data-model message, with the
// position where reading stopped when the input was a JSON text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pelk/error.hpp"
#include "pelk/json/value.hpp"

namespace pelk::json {

class JsonError final : public Error {
 public:
  enum class Kind : std::uint8_t {
    // Syntax: the text is not well formed.
    EofWhileParsingList,
    EofWhileParsingObject,
    EofWhileParsingString,
    EofWhileParsingValue,
    ExpectedColon,
    ExpectedListCommaOrEnd,
    ExpectedObjectCommaOrEnd,
    ExpectedSomeIdent,
    ExpectedSomeValue,
    InvalidEscape,
    InvalidNumber,
    NumberOutOfRange,
    InvalidUnicodeCodePoint,
    LoneLeadingSurrogateInHexEscape,
    UnexpectedEndOfHexEscape,
    ControlCharacterWhileParsingString,
    KeyMustBeAString,
    TrailingComma,
    TrailingCharacters,
    RecursionLimitExceeded,
    // Data model: the text is well formed but not what the reader wants.
    InvalidType,
    InvalidValue,
    InvalidLength,
    MissingField,
    DuplicateField,
    Custom,
  };

  // A syntax error (a kind up to RecursionLimitExceeded) at line and column.
  static JsonError syntax(Kind kind, std::size_t line, std::size_t column);
  // "invalid type: {unexpected}, expected {expected}".
  static JsonError invalid_type(std::string unexpected, std::string expected) {
    return {Kind::InvalidType, std::move(unexpected), std::move(expected), 0};
  }
  // "invalid value: {unexpected}, expected {expected}".
  static JsonError invalid_value(std::string unexpected, std::string expected) {
    return {Kind::InvalidValue, std::move(unexpected), std::move(expected), 0};
  }
  // "invalid length {length}, expected {expected}".
  static JsonError invalid_length(std::size_t length, std::string expected) {
    return {Kind::InvalidLength, {}, std::move(expected), length};
  }
  static JsonError missing_field(std::string_view key) { return {Kind::MissingField, std::string(key), {}, 0}; }
  static JsonError duplicate_field(std::string_view key) { return {Kind::DuplicateField, std::string(key), {}, 0}; }
  // A check's own failure, such as a bad name: the text is the message.
  static JsonError custom(std::string text) { return {Kind::Custom, std::move(text), {}, 0}; }
  // The same for a checked type's own error value: its text is the message.
  static JsonError custom_of(const Error& error) { return custom(error.message()); }

  JsonError(const JsonError& other)
      : Error(other), kind_(other.kind_), parts_(other.parts_ ? std::make_unique<Parts>(*other.parts_) : nullptr) {}
  JsonError(JsonError&&) noexcept = default;
  JsonError& operator=(const JsonError& other) {
    if (this != &other) *this = JsonError(other);
    return *this;
  }
  JsonError& operator=(JsonError&&) noexcept = default;
  ~JsonError() override = default;

  Kind kind() const { return kind_; }
  bool is_syntax() const { return kind_ < Kind::InvalidType; }
  // The description of the value met (InvalidType, InvalidValue), the key
  // (MissingField, DuplicateField) or the text (Custom).
  const std::string& detail() const { return parts().detail; }
  const std::string& expected() const { return parts().expected; }
  std::size_t length() const { return parts().length; }

  // Line and column of the point where reading stopped; both 0 when the
  // error came from reading an already parsed value, or has no position yet.
  bool has_position() const { return parts().line != 0; }
  std::size_t line() const { return parts().line; }
  std::size_t column() const { return parts().column; }
  void set_position(std::size_t line, std::size_t column) {
    if (!parts_) parts_ = std::make_unique<Parts>();
    parts_->line = line;
    parts_->column = column;
  }

  // The message without the position.
  std::string reason() const;
  // The message, then " at line {line} column {column}" when it has a position.
  std::string message() const override;

 private:
  // Kept out of line so that a Result holding a JsonError stays small: the
  // readers return one from every step, and nearly always without an error.
  struct Parts {
    std::string detail;
    std::string expected;
    std::size_t length = 0;
    std::size_t line = 0;
    std::size_t column = 0;
  };

  JsonError(Kind kind, std::string detail, std::string expected, std::size_t length)
      : kind_(kind), parts_(std::make_unique<Parts>(Parts{std::move(detail), std::move(expected), length})) {}

  // A moved-from error has no parts of its own and reads as empty ones.
  const Parts& parts() const { return parts_ ? *parts_ : empty_parts(); }
  static const Parts& empty_parts();

  Kind kind_;
  std::unique_ptr<Parts> parts_;
};

// Descriptions of a value met, as the invalid-type and invalid-value
// messages quote them.
std::string unexpected_bool(bool value);            // boolean `true`
std::string unexpected_integer(std::uint64_t value);  // integer `5`
std::string unexpected_integer(std::int64_t value);   // integer `-1`
std::string unexpected_float(double value);         // floating point `1.5`
std::string unexpected_string(std::string_view text);  // string "x", debug-quoted
inline std::string unexpected_null() { return "null"; }
inline std::string unexpected_sequence() { return "sequence"; }
inline std::string unexpected_map() { return "map"; }
std::string unexpected_number(const Number& number);
std::string unexpected_value(const Value& value);

}  // namespace pelk::json
