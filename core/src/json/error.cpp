#include "pelk/json/error.hpp"

#include <cassert>

#include "pelk/json/writer.hpp"
#include "pelk/secret.hpp"
#include "pelk/text.hpp"

namespace pelk::json {
namespace {

const char* syntax_text(JsonError::Kind kind) {
  using Kind = JsonError::Kind;
  switch (kind) {
    case Kind::EofWhileParsingList: return "EOF while parsing a list";
    case Kind::EofWhileParsingObject: return "EOF while parsing an object";
    case Kind::EofWhileParsingString: return "EOF while parsing a string";
    case Kind::EofWhileParsingValue: return "EOF while parsing a value";
    case Kind::ExpectedColon: return "expected `:`";
    case Kind::ExpectedListCommaOrEnd: return "expected `,` or `]`";
    case Kind::ExpectedObjectCommaOrEnd: return "expected `,` or `}`";
    case Kind::ExpectedSomeIdent: return "expected ident";
    case Kind::ExpectedSomeValue: return "expected value";
    case Kind::InvalidEscape: return "invalid escape";
    case Kind::InvalidNumber: return "invalid number";
    case Kind::NumberOutOfRange: return "number out of range";
    case Kind::InvalidUnicodeCodePoint: return "invalid unicode code point";
    case Kind::LoneLeadingSurrogateInHexEscape: return "lone leading surrogate in hex escape";
    case Kind::UnexpectedEndOfHexEscape: return "unexpected end of hex escape";
    case Kind::ControlCharacterWhileParsingString:
      return "control character (\\u0000-\\u001F) found while parsing a string";
    case Kind::KeyMustBeAString: return "key must be a string";
    case Kind::TrailingComma: return "trailing comma";
    case Kind::TrailingCharacters: return "trailing characters";
    case Kind::RecursionLimitExceeded: return "recursion limit exceeded";
    default: return "";
  }
}

}  // namespace

const JsonError::Parts& JsonError::empty_parts() {
  static const Parts kEmpty;
  return kEmpty;
}

JsonError JsonError::syntax(Kind kind, std::size_t line, std::size_t column) {
  assert(kind < Kind::InvalidType);
  JsonError error(kind, {}, {}, 0);
  error.set_position(line, column);
  return error;
}

std::string JsonError::reason() const {
  switch (kind_) {
    case Kind::InvalidType: return "invalid type: " + detail() + ", expected " + expected();
    case Kind::InvalidValue: return "invalid value: " + detail() + ", expected " + expected();
    case Kind::InvalidLength: return "invalid length " + std::to_string(length()) + ", expected " + expected();
    case Kind::MissingField: return "missing field `" + detail() + "`";
    case Kind::DuplicateField: return "duplicate field `" + detail() + "`";
    case Kind::Custom: return detail();
    default: return syntax_text(kind_);
  }
}

std::string JsonError::message() const {
  std::string text = reason();
  if (has_position()) {
    text += " at line " + std::to_string(line()) + " column " + std::to_string(column());
  }
  return text;
}

std::string unexpected_bool(bool value) { return value ? "boolean `true`" : "boolean `false`"; }

std::string unexpected_integer(std::uint64_t value) { return "integer `" + std::to_string(value) + "`"; }

std::string unexpected_integer(std::int64_t value) { return "integer `" + std::to_string(value) + "`"; }

std::string unexpected_float(double value) {
  // Messages show floats in plain notation, always with a point.
  std::string text = "floating point `";
  append_plain_float(text, value, true);
  text += '`';
  return text;
}

std::string unexpected_string(std::string_view text) { return "string " + debug_quote(shown_text(text)); }

std::string unexpected_number(const Number& number) {
  switch (number.kind()) {
    case Number::Kind::PosInt: return unexpected_integer(*number.as_u64());
    case Number::Kind::NegInt: return unexpected_integer(*number.as_i64());
    case Number::Kind::Float: return unexpected_float(number.as_f64());
  }
  return {};
}

std::string unexpected_value(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Null: return unexpected_null();
    case Value::Kind::Bool: return unexpected_bool(*value.as_bool());
    case Value::Kind::Number: return unexpected_number(*value.as_number());
    case Value::Kind::String: return unexpected_string(*value.as_string());
    case Value::Kind::Array: return unexpected_sequence();
    case Value::Kind::Object: return unexpected_map();
  }
  return {};
}

}  // namespace pelk::json
