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
#include "pelk/json/text_scan.hpp"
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
  friend class TextCursor;
  using Kind = JsonError::Kind;

  // The scanning steps take the position as a pointer into the text and
  // return the position after what they read, or null after noting the
  // failure (take_failure). The JsonError itself is built only when the
  // failure is handed out, so reading well-formed text never makes one. The
  // public calls keep the position in index_ between them; a TextCursor
  // keeps it itself. After a failure, index_ is where reading stopped.
  const char* cursor() const { return text_.data() + index_; }
  const char* end() const { return text_.data() + text_.size(); }
  void move_to(const char* p) { index_ = static_cast<std::size_t>(p - text_.data()); }
  std::nullptr_t fail_here(Kind kind, const char* at);
  std::nullptr_t fail_ahead(Kind kind, const char* at);
  // Notes an error that is already whole: a wrong kind of value.
  std::nullptr_t fail_with(JsonError error);
  // The failure noted last.
  JsonError take_failure();
  JsonError failure() const;
  void locate_at(JsonError& error, std::size_t index) const;

  // The steps of the public calls of the same names, from p. Those that a
  // typed read takes for every value are inline (defined below).
  const char* read_str_at(const char* p, const Expected& expected, Str& out);
  const char* read_number_at(const char* p, const Expected& expected, Number& out);
  const char* open_record_at(const char* p, const Expected& expected, Form& form);
  const char* open_seq_at(const char* p, const Expected& expected);
  const char* next_element_at(const char* p, bool& first, bool& more);
  const char* next_key_at(const char* p, bool& first, bool& more, std::string_view& key);
  const char* begin_value_at(const char* p);
  const char* close_seq_at(const char* p);
  const char* close_map_at(const char* p);
  const char* skip_value_at(const char* p);

  const char* enter_container(const char* p);
  const char* parse_ident(const char* p, std::string_view rest);
  const char* parse_number(const char* p, bool positive, Number& out);
  const char* parse_str(const char* p, Str& out);
  const char* finish_str(const char* start, const char* p, bool non_ascii, bool& copied);
  const char* parse_escape(const char* p);
  const char* parse_unicode_escape(const char* p);
  const char* decode_hex_escape(const char* p, std::uint16_t& out);
  template <class Put>
  const char* parse_scalar(const char* p, Put put);
  template <class Put>
  const char* parse_into(const char* p, Put put);
  const char* parse_array(const char* p, Array& out);
  const char* parse_object(const char* p, Object& out);
  // The description of the value ahead for an invalid-type error, or the
  // syntax error met while reading it; leaves index_ after that value.
  JsonError peek_invalid_type(const char* p, const Expected& expected);
  const char* ignore_scalar(const char* p);
  const char* ignore_number(const char* p);
  const char* ignore_str(const char* p);
  const char* ignore_escape(const char* p);

  std::string_view text_;
  std::size_t index_ = 0;
  int remaining_depth_ = 128;
  Kind failed_kind_ = Kind::EofWhileParsingValue;
  std::size_t failed_at_ = 0;  // index of the failure's byte
  std::optional<JsonError> failed_with_;  // a failure noted whole, which takes precedence
  std::string scratch_;
  std::vector<char> skip_stack_;
  // Elements and members of the containers being parsed, innermost last:
  // each container takes its own off the end in one piece when it closes.
  std::vector<Value> value_stack_;
  std::vector<Member> member_stack_;
};

// The inline steps.

// Notes a failure at the last byte read; at is where reading stopped.
inline std::nullptr_t TextDeserializer::fail_here(Kind kind, const char* at) {
  move_to(at);
  failed_kind_ = kind;
  failed_at_ = index_;
  return nullptr;
}

// Notes a failure at the byte about to be read, the one at at.
inline std::nullptr_t TextDeserializer::fail_ahead(Kind kind, const char* at) {
  move_to(at);
  failed_kind_ = kind;
  failed_at_ = index_ < text_.size() ? index_ + 1 : text_.size();
  return nullptr;
}

// Called at the opening bracket.
inline const char* TextDeserializer::enter_container(const char* p) {
  if (--remaining_depth_ == 0) return fail_ahead(Kind::RecursionLimitExceeded, p);
  return p + 1;
}

// Called after the opening quote. A string without escapes is a view into
// the text; one with escapes is decoded into the scratch buffer.
[[gnu::always_inline]] inline const char* TextDeserializer::parse_str(const char* p, Str& out) {
  const char* const start = p;
  bool non_ascii = false;
  p = detail::skip_to_escape(p, end(), non_ascii);
  if (p != end() && *p == '"' && !non_ascii) [[likely]] {
    out = Str{std::string_view(start, static_cast<std::size_t>(p - start)), true};
    return p + 1;
  }
  bool copied = false;
  p = finish_str(start, p, non_ascii, copied);
  if (p == nullptr) return nullptr;
  out = copied ? Str{scratch_, false} : Str{std::string_view(start, static_cast<std::size_t>(p - 1 - start)), true};
  return p;
}

[[gnu::always_inline]] inline const char* TextDeserializer::read_str_at(const char* p, const Expected& expected,
                                                                         Str& out) {
  p = detail::skip_whitespace(p, end());
  if (p == end()) return fail_ahead(Kind::EofWhileParsingValue, p);
  if (*p != '"') return fail_with(peek_invalid_type(p, expected));
  return parse_str(p + 1, out);
}

[[gnu::always_inline]] inline const char* TextDeserializer::open_record_at(const char* p, const Expected& expected,
                                                                            Form& form) {
  p = detail::skip_whitespace(p, end());
  if (p == end()) return fail_ahead(Kind::EofWhileParsingValue, p);
  const char bracket = *p;
  if (bracket != '[' && bracket != '{') return fail_with(peek_invalid_type(p, expected));
  form = bracket == '[' ? Form::Array : Form::Object;
  return enter_container(p);
}

[[gnu::always_inline]] inline const char* TextDeserializer::open_seq_at(const char* p, const Expected& expected) {
  p = detail::skip_whitespace(p, end());
  if (p == end()) return fail_ahead(Kind::EofWhileParsingValue, p);
  if (*p != '[') return fail_with(peek_invalid_type(p, expected));
  return enter_container(p);
}

// Stops at the next element, or at the closing bracket.
[[gnu::always_inline]] inline const char* TextDeserializer::next_element_at(const char* p, bool& first, bool& more) {
  const char* const e = end();
  p = detail::skip_whitespace(p, e);
  more = false;
  if (p == e) return fail_ahead(Kind::EofWhileParsingList, p);
  if (*p == ']') return p;
  more = true;
  if (first) {
    first = false;
    return p;
  }
  if (*p != ',') return fail_ahead(Kind::ExpectedListCommaOrEnd, p);
  p = detail::skip_whitespace(p + 1, e);
  if (p == e) return fail_ahead(Kind::EofWhileParsingValue, p);
  if (*p == ']') return fail_ahead(Kind::TrailingComma, p);
  return p;
}

// Stops after the next key, or at the closing brace.
[[gnu::always_inline]] inline const char* TextDeserializer::next_key_at(const char* p, bool& first, bool& more,
                                                                         std::string_view& key) {
  const char* const e = end();
  p = detail::skip_whitespace(p, e);
  more = false;
  if (p == e) return fail_ahead(Kind::EofWhileParsingObject, p);
  if (*p == '}') return p;
  more = true;
  if (first) {
    first = false;
    if (*p != '"') return fail_ahead(Kind::KeyMustBeAString, p);
  } else {
    if (*p != ',') return fail_ahead(Kind::ExpectedObjectCommaOrEnd, p);
    p = detail::skip_whitespace(p + 1, e);
    if (p == e) return fail_ahead(Kind::EofWhileParsingValue, p);
    if (*p != '"') return fail_ahead(*p == '}' ? Kind::TrailingComma : Kind::KeyMustBeAString, p);
  }
  Str s{};
  p = parse_str(p + 1, s);
  key = s.text;
  return p;
}

[[gnu::always_inline]] inline const char* TextDeserializer::begin_value_at(const char* p) {
  p = detail::skip_whitespace(p, end());
  if (p == end()) return fail_ahead(Kind::EofWhileParsingObject, p);
  if (*p != ':') return fail_ahead(Kind::ExpectedColon, p);
  return p + 1;
}

[[gnu::always_inline]] inline const char* TextDeserializer::close_seq_at(const char* p) {
  const char* const e = end();
  ++remaining_depth_;
  p = detail::skip_whitespace(p, e);
  if (p == e) return fail_ahead(Kind::EofWhileParsingList, p);
  if (*p == ']') return p + 1;
  if (*p == ',') {
    p = detail::skip_whitespace(p + 1, e);
    return fail_ahead(p != e && *p == ']' ? Kind::TrailingComma : Kind::TrailingCharacters, p);
  }
  return fail_ahead(Kind::TrailingCharacters, p);
}

[[gnu::always_inline]] inline const char* TextDeserializer::close_map_at(const char* p) {
  const char* const e = end();
  ++remaining_depth_;
  p = detail::skip_whitespace(p, e);
  if (p == e) return fail_ahead(Kind::EofWhileParsingObject, p);
  if (*p == '}') return p + 1;
  if (*p == ',') return fail_ahead(Kind::TrailingComma, p);
  return fail_ahead(Kind::TrailingCharacters, p);
}

}  // namespace pelk::json
