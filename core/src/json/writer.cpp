/*
 * Renders Value trees, numbers, strings and hex bytes as compact or pretty JSON, and also renders
 * values in a debug notation. BasicTextWriter takes open, key, value and close calls in document
 * order and keeps one flag per open container in has_items_, which drives commas and indentation.
 * When bounded, it cuts the output at limit_ on a character boundary and sets cut_; each write
 * first returns if stopped(). ValueBuilder takes similar calls and assembles a Value from a stack
 * of frames.
 */
#include "pelk/json/writer.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "pelk/text.hpp"

namespace pelk::json {
namespace {

// The shortest decimal digits that read back as the same double, with the
// decimal exponent of the first digit: 250.5 is {"2505", 2}.
struct ShortestDigits {
  bool negative = false;
  char digits[24] = {};
  int count = 0;
  int exponent = 0;
};

ShortestDigits shortest_digits(double value) {
  // Scientific to_chars without a precision gives the shortest round trip,
  // as "-d.ddde+XX"; its digits and exponent are laid out again below.
  char buf[40];
  // Example: -0.00125 prints as "-1.25e-03", which gives negative true, digits "125", count 3 and
  // exponent -3.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  assert(ec == std::errc());
  ShortestDigits out;
  const char* p = buf;
  if (*p == '-') {
    out.negative = true;
    ++p;
  }
  for (; p != end && *p != 'e'; ++p) {
    if (*p != '.') out.digits[out.count++] = *p;
  }
  // The exponent follows the 'e' as a sign and at least two digits.
  const char* digits = p + 2;
  // from_chars reads only the magnitude; the sign is applied on the next line.
  std::from_chars(digits, end, out.exponent);
  if (p[1] == '-') out.exponent = -out.exponent;
  return out;
}

void append_zeros(std::string& out, int n) { out.append(static_cast<std::size_t>(n), '0'); }

// Plain notation; an integral value gets ".0" only when point_zero is set.
void append_plain(std::string& out, const ShortestDigits& d, bool point_zero) {
  if (d.negative) out += '-';
  if (d.exponent < 0) {
    // Below 1, exponent -3 with digits "125" writes "0.", then two zeros, then "125", giving
    // 0.00125.
    out += "0.";
    append_zeros(out, -d.exponent - 1);
    out.append(d.digits, static_cast<std::size_t>(d.count));
    return;
  }
  // whole is the number of digits before the point: 250.5 has exponent 2, so whole is 3.
  const int whole = d.exponent + 1;
  // When every digit is integral, 1e3 has digits "1" and exponent 3, so three zeros are added to
  // give "1000", or "1000.0" with point_zero.
  if (d.count <= whole) {
    out.append(d.digits, static_cast<std::size_t>(d.count));
    append_zeros(out, whole - d.count);
    if (point_zero) out += ".0";
    return;
  }
  // Otherwise the digits are split at the point: "2505" with whole 3 gives 250.5.
  out.append(d.digits, static_cast<std::size_t>(whole));
  out += '.';
  out.append(d.digits + whole, static_cast<std::size_t>(d.count - whole));
}

void append_float(std::string& out, double value) {
  // NaN and the infinities have no JSON form, so they are written as null.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  const ShortestDigits d = shortest_digits(value);
  // Plain notation covers decimal exponents from -5 to 15. So 1e15 prints as 1000000000000000.0
  // and 1e16 as 1e+16, while 1e-5 prints as 0.00001 and 1e-6 as 1e-6.
  if (d.exponent >= -5 && d.exponent <= 15) {
    append_plain(out, d, true);
    return;
  }
  if (d.negative) out += '-';
  out += d.digits[0];
  if (d.count > 1) {
    out += '.';
    out.append(d.digits + 1, static_cast<std::size_t>(d.count - 1));
  }
  out += d.exponent < 0 ? "e-" : "e+";
  // The exponent is written without the leading zeros that to_chars pads it with.
  out += std::to_string(std::abs(d.exponent));
}

template <class T>
void append_integer(std::string& out, T value) {
  // 24 bytes hold any 64-bit integer with its sign, which takes at most 20 characters.
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

// Appends the debug form; with `indent` set, containers take several lines:
// each item on a line of its own, four blanks deeper than its container,
// followed by a comma.
void append_debug(std::string& out, const Value& value, const std::string* indent = nullptr);

void append_debug_items_multiline(std::string& out, const Value& value, const std::string& indent) {
  // The last item is followed by a comma too. After the items, a line break returns to the
  // container's own indent, where the caller writes the closing bracket. Any value that is not an
  // array is treated as an object.
  const std::string inner = indent + "    ";
  const auto item_line = [&] {
    out += '\n';
    out += inner;
  };
  if (const Array* items = value.as_array()) {
    for (const Value& item : *items) {
      item_line();
      append_debug(out, item, &inner);
      out += ',';
    }
  } else {
    for (const Member& m : *value.as_object()) {
      item_line();
      out += debug_quote(m.key);
      out += ": ";
      append_debug(out, m.value, &inner);
      out += ',';
    }
  }
  out += '\n';
  out += indent;
}

void append_debug(std::string& out, const Value& value, const std::string* indent) {
  // Only non-empty containers under an indent take several lines. Scalars and empty containers use
  // the one-line forms below, so an empty array prints "Array []" even in the pretty form.
  const bool multiline = indent != nullptr && ((value.is_array() && !value.as_array()->empty()) ||
                                               (value.is_object() && !value.as_object()->empty()));
  if (multiline) {
    out += value.is_array() ? "Array [" : "Object {";
    append_debug_items_multiline(out, value, *indent);
    out += value.is_array() ? ']' : '}';
    return;
  }
  switch (value.kind()) {
    case Value::Kind::Null: out += "Null"; return;
    case Value::Kind::Bool: out += *value.as_bool() ? "Bool(true)" : "Bool(false)"; return;
    case Value::Kind::Number:
      out += "Number(";
      append_number(out, *value.as_number());
      out += ')';
      return;
    case Value::Kind::String:
      out += "String(";
      out += debug_quote(*value.as_string());
      out += ')';
      return;
    case Value::Kind::Array: {
      out += "Array [";
      const char* separator = "";
      for (const Value& item : *value.as_array()) {
        out += separator;
        // Nested items get no indent, so everything inside a one-line container stays on that
        // line.
        append_debug(out, item);
        separator = ", ";
      }
      out += ']';
      return;
    }
    case Value::Kind::Object: {
      out += "Object {";
      const char* separator = "";
      for (const Member& m : *value.as_object()) {
        out += separator;
        out += debug_quote(m.key);
        out += ": ";
        append_debug(out, m.value);
        separator = ", ";
      }
      out += '}';
      return;
    }
  }
}

}  // namespace

void append_plain_float(std::string& out, double value, bool point_zero) {
  // Unlike JSON output, NaN and infinities are written by name here rather than as null.
  if (std::isnan(value)) {
    out += "NaN";
  } else if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
  } else {
    append_plain(out, shortest_digits(value), point_zero);
  }
}

// Both JSON forms are handed to to_json_string and to_json_pretty_string.
std::string to_string(const Value& value) { return to_json_string(value); }

std::string to_pretty_string(const Value& value) { return to_json_pretty_string(value); }

std::string to_debug_string(const Value& value) {
  std::string out;
  append_debug(out, value);
  return out;
}

std::string to_debug_pretty_string(const Value& value) {
  std::string out;
  // An empty indent, rather than nullptr, switches on the multiline form at the top level.
  const std::string indent;
  append_debug(out, value, &indent);
  return out;
}

void append_quoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // Flushes the run of plain bytes that comes before the byte being escaped.
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xf];
    }
  }
  // Copies the plain bytes left after the last escape.
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

void append_number(std::string& out, const Number& number) {
  switch (number.kind()) {
    case Number::Kind::PosInt: append_integer(out, *number.as_u64()); return;
    // as_i64 always has a value for NegInt.
    case Number::Kind::NegInt: append_integer(out, *number.as_i64()); return;
    case Number::Kind::Float: append_float(out, number.as_f64()); return;
  }
}

// BasicTextWriter

template <bool kBounded>
void BasicTextWriter<kBounded>::null() {
  // Every write returns early once stopped() holds, so nothing more is added after that.
  if (stopped()) return;
  before_value();
  out_ += "null";
  keep_within_limit();
}

template <bool kBounded>
void BasicTextWriter<kBounded>::boolean(bool value) {
  if (stopped()) return;
  before_value();
  out_ += value ? "true" : "false";
  keep_within_limit();
}

template <bool kBounded>
void BasicTextWriter<kBounded>::int64(std::int64_t value) {
  if (stopped()) return;
  before_value();
  append_integer(out_, value);
  keep_within_limit();
}

template <bool kBounded>
void BasicTextWriter<kBounded>::uint64(std::uint64_t value) {
  if (stopped()) return;
  before_value();
  append_integer(out_, value);
  keep_within_limit();
}

template <bool kBounded>
void BasicTextWriter<kBounded>::float64(double value) {
  if (stopped()) return;
  before_value();
  append_float(out_, value);
  keep_within_limit();
}

template <bool kBounded>
void BasicTextWriter<kBounded>::string(std::string_view text) {
  if (stopped()) return;
  before_value();
  append_quoted(out_, within_reach(text));
  keep_within_limit();
}

template <bool kBounded>
void BasicTextWriter<kBounded>::hex(std::span<const std::uint8_t> bytes) {
  if (stopped()) return;
  before_value();
  out_ += '"';
  // Hex digits need no escapes; each byte writes two of them.
  append_hex(out_, bytes.first(std::min(bytes.size(), room() / 2 + 1)));
  out_ += '"';
  keep_within_limit();
}

template <bool kBounded>
void BasicTextWriter<kBounded>::key(std::string_view text) {
  if (stopped()) return;
  before_value();
  append_quoted(out_, within_reach(text));
  // Pretty output puts a space after the colon.
  out_ += style_ == Style::Pretty ? ": " : ":";
  // The value that follows then writes no comma or line break.
  after_key_ = true;
  keep_within_limit();
}

template <bool kBounded>
void BasicTextWriter<kBounded>::new_line() {
  out_ += '\n';
  // Indents two spaces per open container, so an item two levels deep starts after four spaces.
  out_.append(2 * has_items_.size(), ' ');
}

// Writes what separates this value from the one before it: nothing after a
// key, else a comma unless it is the first item, and a line break when pretty.
template <bool kBounded>
void BasicTextWriter<kBounded>::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  // A top-level value has no container, so nothing is written before it.
  if (has_items_.empty()) return;
  // A comma is written only when the container already holds an item.
  if (has_items_.back()) out_ += ',';
  has_items_.back() = true;
  if (style_ == Style::Pretty) new_line();
}

template <bool kBounded>
void BasicTextWriter<kBounded>::open(char bracket, std::size_t) {
  if (stopped()) return;
  before_value();
  out_ += bracket;
  has_items_.push_back(false);
  keep_within_limit();
}

template <bool kBounded>
void BasicTextWriter<kBounded>::close(char bracket) {
  if (stopped()) return;
  assert(!has_items_.empty());
  const bool had_items = has_items_.back();
  has_items_.pop_back();
  // The closing bracket gets its own line only when the container had items, so empty containers
  // print as [] or {}.
  if (had_items && style_ == Style::Pretty) new_line();
  out_ += bracket;
  keep_within_limit();
}

// The bytes that may still be written before the limit; no bound without one.
template <bool kBounded>
std::size_t BasicTextWriter<kBounded>::room() const {
  // Once out_ has passed the limit, room is zero rather than a wrapped-around value.
  if constexpr (kBounded) return out_.size() < limit_ ? limit_ - out_.size() : 0;
  return std::numeric_limits<std::size_t>::max();
}

// The part of text that can reach the limit: each byte writes at least one,
// so one byte more than the room left goes past it.
template <bool kBounded>
std::string_view BasicTextWriter<kBounded>::within_reach(std::string_view text) const {
  if constexpr (kBounded) {
    // With room 3, a text of 10 bytes is cut to 4. That still overruns the limit, so
    // keep_within_limit marks the cut; quoting can only add bytes.
    if (text.size() > room()) return text.substr(0, room() + 1);
  }
  return text;
}

template <bool kBounded>
void BasicTextWriter<kBounded>::keep_within_limit() {
  if constexpr (kBounded) {
    // Output at or under the limit is left as it is.
    if (out_.size() <= limit_) return;
    // Back to the first byte of the character that the limit falls in.
    std::size_t end = limit_;
    while (end > 0 && (static_cast<unsigned char>(out_[end]) & 0xc0) == 0x80) --end;
    out_.resize(end);
    cut_ = true;
  }
}

template class BasicTextWriter<false>;
template class BasicTextWriter<true>;

// ValueBuilder

void ValueBuilder::begin_seq(std::size_t n) {
  Array items;
  // The size hint only reserves capacity; the items arrive through put.
  items.reserve(n);
  stack_.push_back(Frame{Value(std::move(items)), {}, {}});
}

void ValueBuilder::begin_map(std::size_t n) {
  Object members;
  members.reserve(n);
  stack_.push_back(Frame{Value(std::move(members)), {}, {}});
}

// The key is kept until the next put, which inserts under it and then clears it.
void ValueBuilder::key(std::string_view text) {
  assert(!stack_.empty() && stack_.back().container.is_object());
  stack_.back().key.assign(text);
}

void ValueBuilder::put(Value value) {
  // With no open container, the value becomes the result. In an array it is appended. In an object
  // it goes under the pending key, and a repeated key replaces the earlier value in place.
  if (stack_.empty()) {
    result_ = std::move(value);
    return;
  }
  Frame& top = stack_.back();
  if (Array* items = top.container.as_array()) {
    items->push_back(std::move(value));
  } else {
    top.container.as_object()->insert(std::string_view(top.key), std::move(value), top.index);
    top.key.clear();
  }
}

void ValueBuilder::finish_container() {
  assert(!stack_.empty());
  // The finished container is popped before put, so it lands in its parent, or becomes the result
  // at the outermost level.
  Value done = std::move(stack_.back().container);
  stack_.pop_back();
  put(std::move(done));
}

}  // namespace pelk::json
