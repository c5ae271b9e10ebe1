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

namespace detail {

// Whether two object keys are equal. Keys are short: a plain loop costs less
// than a call to memcmp.
inline bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace detail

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
  virtual Result<Str, JsonError> read_str(const Expected& expected) = 0;
  // A number, or the invalid-type error naming `expected`.
  virtual Result<Number, JsonError> read_number(const Expected& expected) = 0;
  // Reads one value of any kind and depth and throws it away; never recursive.
  virtual Result<void, JsonError> skip_value() = 0;

  // Opens an object or an array holding a record.
  virtual Result<Form, JsonError> open_record(const Expected& expected) = 0;
  // Opens an array.
  virtual Result<void, JsonError> open_seq(const Expected& expected) = 0;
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

  Result<Str, JsonError> read_str(const Expected& expected) override;
  Result<Number, JsonError> read_number(const Expected& expected) override;
  Result<void, JsonError> skip_value() override;
  Result<Form, JsonError> open_record(const Expected& expected) override;
  Result<void, JsonError> open_seq(const Expected& expected) override;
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

  // The scanning steps take the position as a pointer into the text and
  // return the position after what they read, or null after noting the
  // failure's kind and byte. The JsonError itself is built only when a public
  // call hands the failure out, so reading well-formed text never makes one;
  // public calls keep the position in index_ between them.
  const char* cursor() const { return text_.data() + index_; }
  const char* end() const { return text_.data() + text_.size(); }
  void move_to(const char* p) { index_ = static_cast<std::size_t>(p - text_.data()); }
  std::nullptr_t fail_here(Kind kind, const char* at);
  std::nullptr_t fail_ahead(Kind kind, const char* at);
  JsonError failure() const;
  void locate_at(JsonError& error, std::size_t index) const;

  const char* enter_container(const char* p);
  const char* parse_ident(const char* p, std::string_view rest);
  const char* parse_number(const char* p, bool positive, Number& out);
  const char* parse_str(const char* p, Str& out);
  const char* finish_str(const char* start, const char* p, bool non_ascii, bool& copied);
  const char* parse_escape(const char* p);
  const char* parse_unicode_escape(const char* p);
  const char* decode_hex_escape(const char* p, std::uint16_t& out);
  const char* parse_colon(const char* p);
  const char* element_ahead(const char* p, bool& first, bool& more);
  const char* key_ahead(const char* p, bool& first, bool& more);
  const char* close_seq_step(const char* p);
  const char* close_map_step(const char* p);
  template <class Put>
  const char* parse_scalar(const char* p, Put put);
  template <class Put>
  const char* parse_into(const char* p, Put put);
  const char* parse_array(const char* p, Array& out);
  const char* parse_object(const char* p, Object& out);
  // The description of the value ahead for an invalid-type error, or the
  // syntax error met while reading it.
  JsonError peek_invalid_type(const char* p, const Expected& expected);
  const char* ignore_scalar(const char* p);
  const char* ignore_number(const char* p);
  const char* ignore_str(const char* p);
  const char* ignore_escape(const char* p);
  const char* skip_any(const char* p);

  std::string_view text_;
  std::size_t index_ = 0;
  int remaining_depth_ = 128;
  Kind failed_kind_ = Kind::EofWhileParsingValue;
  std::size_t failed_at_ = 0;  // index of the failure's byte
  std::string scratch_;
  std::vector<char> skip_stack_;
  // Elements and members of the containers being parsed, innermost last:
  // each container takes its own off the end in one piece when it closes.
  std::vector<Value> value_stack_;
  std::vector<Member> member_stack_;
};

}  // namespace pelk::json
