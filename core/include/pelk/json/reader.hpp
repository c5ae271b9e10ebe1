#pragma once
// The JSON reader: a whole text into a `Value` (`parse`), and the pull
// reader interface that typed readers (see record.hpp) use, with its text
// implementation here and its `Value` implementation in value_reader.hpp.
//
// Its messages and positions are fixed: a syntax error names the offending
// byte (or the last byte of the text when it has ended); a value of the wrong
// kind names its last byte (or the byte before it, for an array or object).
// Errors of a typed read that are not about a value just read (a missing or
// repeated member, a check of the member's own) get their position from the
// record around them, once its closing bracket has been looked for.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pelk/json/error.hpp"
#include "pelk/json/value.hpp"
#include "pelk/result.hpp"

namespace pelk::json {

// Parses one JSON value, optionally surrounded by whitespace. Arrays and
// objects may nest up to 127 deep; a repeated object key keeps its first
// place and takes the last value.
Result<Value, JsonError> parse(std::string_view text);

// What a read wanted, as the invalid-type message names it: "a string",
// "u64", or "struct " + record name. Kept as two views so that building it
// costs nothing unless it is printed.
struct Expected {
  Expected(std::string_view head, std::string_view tail = {}) : head(head), tail(tail) {}
  std::string str() const {
    std::string text(head);
    text += tail;
    return text;
  }
  std::string_view head;
  std::string_view tail;
};

// A pull reader over one JSON value, from a text or from a parsed Value.
// Typed readers call it value by value; errors about the value just read
// come back with their position, others get theirs from `locate`.
class Deserializer {
 public:
  enum class Form : std::uint8_t { Object, Array };

  // A string read: `borrowed` when it held no escape, so that the text is
  // the input's own. The view lives until the next call.
  struct Str {
    std::string_view text;
    bool borrowed;
  };

  virtual ~Deserializer() = default;

  // A string, or the invalid-type error naming `expected`.
  virtual Result<Str, JsonError> read_str(Expected expected) = 0;
  // A number, or the invalid-type error naming `expected`.
  virtual Result<Number, JsonError> read_number(Expected expected) = 0;
  // Reads one value of any kind and depth and throws it away; never recursive.
  virtual Result<void, JsonError> skip_value() = 0;

  // Opens an object or an array holding a record.
  virtual Result<Form, JsonError> open_record(Expected expected) = 0;
  // Opens an array.
  virtual Result<void, JsonError> open_seq(Expected expected) = 0;
  // In an open array: whether another element follows. `first` starts true
  // for each array and is kept by the caller.
  virtual Result<bool, JsonError> next_element(bool& first) = 0;
  // In an open object: the next key (escapes decoded), or nothing at its end.
  virtual Result<std::optional<std::string_view>, JsonError> next_key(bool& first) = 0;
  // After next_key: moves to that key's value.
  virtual Result<void, JsonError> begin_value() = 0;
  // Close what open_seq / open_record opened. They are called after a failed
  // read too, since the failed read's position depends on what they step over.
  virtual Result<void, JsonError> close_seq() = 0;
  virtual Result<void, JsonError> close_map() = 0;

  // Gives an error that has no position the current one (text only).
  virtual JsonError locate(JsonError error) const = 0;
};

// Reads a JSON text.
class TextDeserializer final : public Deserializer {
 public:
  explicit TextDeserializer(std::string_view text) : text_(text) {}

  Result<Str, JsonError> read_str(Expected expected) override;
  Result<Number, JsonError> read_number(Expected expected) override;
  Result<void, JsonError> skip_value() override;
  Result<Form, JsonError> open_record(Expected expected) override;
  Result<void, JsonError> open_seq(Expected expected) override;
  Result<bool, JsonError> next_element(bool& first) override;
  Result<std::optional<std::string_view>, JsonError> next_key(bool& first) override;
  Result<void, JsonError> begin_value() override;
  Result<void, JsonError> close_seq() override;
  Result<void, JsonError> close_map() override;
  JsonError locate(JsonError error) const override;

  // Reads one value of any kind into out.
  Result<void, JsonError> read_value(Value& out);
  // After the value only whitespace may follow, else "trailing characters".
  Result<void, JsonError> finish();

 private:
  using Kind = JsonError::Kind;

  int peek() const { return index_ < text_.size() ? static_cast<unsigned char>(text_[index_]) : -1; }
  int peek_or_null() const { return index_ < text_.size() ? static_cast<unsigned char>(text_[index_]) : 0; }
  int next() { return index_ < text_.size() ? static_cast<unsigned char>(text_[index_++]) : -1; }
  void eat() { ++index_; }
  int skip_whitespace();

  // An error at the last byte read, or at the byte about to be read.
  JsonError error(Kind kind) const;
  JsonError peek_error(Kind kind) const;
  void locate_at(JsonError& error, std::size_t index) const;

  Result<void, JsonError> enter_container();
  Result<void, JsonError> parse_ident(std::string_view rest);
  Result<Number, JsonError> parse_number(bool positive);
  Result<Str, JsonError> parse_str();
  Result<void, JsonError> parse_escape();
  Result<void, JsonError> parse_unicode_escape();
  Result<std::uint16_t, JsonError> decode_hex_escape();
  void skip_to_escape(bool& non_ascii);
  Result<void, JsonError> parse_colon();
  Result<bool, JsonError> has_next_key(bool& first);
  Result<void, JsonError> read_array(Value& out);
  Result<void, JsonError> read_object(Value& out);
  // The description of the value ahead for an invalid-type error, or the
  // syntax error met while reading it.
  JsonError peek_invalid_type(Expected expected);
  Result<void, JsonError> ignore_scalar(int c);
  Result<void, JsonError> ignore_integer();
  Result<void, JsonError> ignore_str();
  Result<void, JsonError> ignore_escape();

  std::string_view text_;
  std::size_t index_ = 0;
  int remaining_depth_ = 128;
  std::string scratch_;
  std::vector<char> skip_stack_;
};

}  // namespace pelk::json
