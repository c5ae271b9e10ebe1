#pragma once
// The three text forms of the JSON-like value (compact, two-space pretty and
// debug), and the two JSON writers of the generic serialization interface:
// one that writes text and one that builds a `Value`.
//
//   json::to_json_string(name)          "\"eosio\""
//   json::to_json_pretty_string(action) the same members, over several lines
//   json::to_value(asset)               a Value with the same members

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pelk/json/member_index.hpp"
#include "pelk/json/value.hpp"
#include "pelk/serialize.hpp"

namespace pelk::json {

// The compact text: no blanks or line breaks between the parts.
std::string to_string(const Value& value);
// Each item and member on a line of its own, indented by two blanks per level.
std::string to_pretty_string(const Value& value);
// Null, Bool(true), Number(5), String("a"), Array [..], Object {"k": ..}.
std::string to_debug_string(const Value& value);
// The debug form over several lines: each array item and object member on a
// line of its own, indented by four blanks per level and followed by a comma;
// empty containers stay "Array []" and "Object {}".
std::string to_debug_pretty_string(const Value& value);

// Appends text as a JSON string, quotes included.
void append_quoted(std::string& out, std::string_view text);
// Appends the number's compact text. A float is written in the shortest form
// that reads back as the same double: plain (250.5, 1.0, 0.001) when its
// decimal exponent lies in -5..15, else 1e+20, 1.5e-7. A float that is not
// finite has no JSON form and is written as null.
void append_number(std::string& out, const Number& number);

// Appends a double in plain decimal notation, never with an exponent: the
// shortest digits that read back as the same double (1e20 gives
// 100000000000000000000). An integral value ends in ".0" when point_zero is
// set. This is how messages show floats; not-finite values show as NaN, inf.
void append_plain_float(std::string& out, double value, bool point_zero);

enum class TextStyle : std::uint8_t { Compact, Pretty };

// Writes JSON text; a writer of the generic serialization interface.
// Tuples are written as arrays. kBounded makes a writer with a limit
// (BoundedTextWriter); the checks it needs cost the plain one nothing.
template <bool kBounded>
class BasicTextWriter {
 public:
  using Style = TextStyle;

  explicit BasicTextWriter(Style style = Style::Compact)
    requires(!kBounded)
      : style_(style) {}
  // Writes no more than `limit` bytes: once the text would grow past them,
  // it is cut after the last whole character within them, cut() holds, and
  // everything handed over later is dropped. A long string is quoted only as
  // far as it can reach, so the whole text is never built.
  BasicTextWriter(Style style, std::size_t limit)
    requires kBounded
      : style_(style), limit_(limit) {}

  void null();
  void boolean(bool value);
  void int64(std::int64_t value);
  void uint64(std::uint64_t value);
  void float64(double value);
  void string(std::string_view text);
  void hex(std::span<const std::uint8_t> bytes);
  void begin_seq(std::size_t n) { open('[', n); }
  void end_seq() { close(']'); }
  void begin_tuple(std::size_t n) { open('[', n); }
  void end_tuple() { close(']'); }
  void begin_map(std::size_t n) { open('{', n); }
  void key(std::string_view text);
  void end_map() { close('}'); }

  const std::string& text() const { return out_; }
  std::string take() && { return std::move(out_); }
  // Whether the text reached the limit and was cut.
  bool cut() const
    requires kBounded
  {
    return cut_;
  }

 private:
  // Whether nothing more is written: the text was cut.
  bool stopped() const {
    if constexpr (kBounded) return cut_;
    return false;
  }
  void before_value();
  void new_line();
  void open(char bracket, std::size_t n);
  void close(char bracket);
  std::size_t room() const;
  std::string_view within_reach(std::string_view text) const;
  void keep_within_limit();

  std::string out_;
  Style style_;
  std::size_t limit_ = 0;  // with kBounded only
  bool cut_ = false;       // with kBounded only
  // One entry per open array or object: whether it has an item yet. Bytes,
  // not vector<bool>'s bits: every value written reads and sets the last.
  std::vector<std::uint8_t> has_items_;
  bool after_key_ = false;
};

using TextWriter = BasicTextWriter<false>;
using BoundedTextWriter = BasicTextWriter<true>;
extern template class BasicTextWriter<false>;
extern template class BasicTextWriter<true>;

// Builds a Value; a writer of the generic serialization interface. Tuples
// become arrays; a repeated key replaces the earlier value in its place.
class ValueBuilder {
 public:
  void null() { put(Value()); }
  void boolean(bool value) { put(Value(value)); }
  void int64(std::int64_t value) { put(Value(value)); }
  void uint64(std::uint64_t value) { put(Value(value)); }
  void float64(double value) { put(Value(value)); }
  void string(std::string_view text) { put(Value(text)); }
  void begin_seq(std::size_t n);
  void end_seq() { finish_container(); }
  void begin_tuple(std::size_t n) { begin_seq(n); }
  void end_tuple() { finish_container(); }
  void begin_map(std::size_t n);
  void key(std::string_view text);
  void end_map() { finish_container(); }

  // The value built; valid once every container opened has been closed.
  Value take() && { return std::move(result_); }

 private:
  struct Frame {
    Value container;
    std::string key;    // the key of the object member being written
    MemberIndex index;  // finds a repeated key in a large object
  };
  void put(Value value);
  void finish_container();

  std::vector<Frame> stack_;
  Value result_;
};

template <class T>
std::string to_json_string(const T& value) {
  TextWriter writer(TextWriter::Style::Compact);
  serialize(writer, value);
  return std::move(writer).take();
}

template <class T>
std::string to_json_pretty_string(const T& value) {
  TextWriter writer(TextWriter::Style::Pretty);
  serialize(writer, value);
  return std::move(writer).take();
}

template <class T>
Value to_value(const T& value) {
  ValueBuilder builder;
  serialize(builder, value);
  return std::move(builder).take();
}

}  // namespace pelk::json
