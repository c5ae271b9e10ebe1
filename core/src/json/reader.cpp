#include "pelk/json/reader.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "pelk/json/member_index.hpp"
#include "pelk/text.hpp"

namespace pelk::json {
namespace {

using Kind = JsonError::Kind;
using detail::skip_to_escape;
using detail::skip_whitespace;

bool is_digit(int c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether the number token (sign, digits, fraction, exponent) that the float
// parser found out of range is too large rather than too small.
bool token_overflows(std::string_view token) {
  std::size_t i = token[0] == '-' ? 1 : 0;
  std::int64_t magnitude = 0;  // decimal exponent of the first significant digit, before the exponent part
  bool found = false;
  std::int64_t whole_digits = 0;
  for (; i < token.size() && is_digit(token[i]); ++i) {
    if (found || token[i] != '0') {
      found = true;
      ++whole_digits;
    }
  }
  if (found) {
    magnitude = whole_digits - 1;
  } else if (i < token.size() && token[i] == '.') {
    std::int64_t zeros = 0;
    for (++i; i < token.size() && token[i] == '0'; ++i) ++zeros;
    magnitude = -zeros - 1;
  }
  while (i < token.size() && token[i] != 'e' && token[i] != 'E') ++i;
  std::int64_t exponent = 0;
  if (i < token.size()) {
    std::from_chars(token.data() + i + 1 + (token[i + 1] == '+'), token.data() + token.size(), exponent);
  }
  return magnitude + exponent > 0;
}

}  // namespace

Result<Value, JsonError> parse(std::string_view text) {
  TextDeserializer reader(text);
  Value value;
  PELK_TRY_VOID(reader.read_value(value));
  PELK_TRY_VOID(reader.finish());
  return value;
}

// Positions and errors. A failure leaves index_ where the failing step
// stopped, since a later error without a position of its own takes it.

void TextDeserializer::locate_at(JsonError& error, std::size_t index) const {
  const std::string_view before = text_.substr(0, index);
  const std::size_t newline = before.rfind('\n');
  const std::size_t line_start = newline == std::string_view::npos ? 0 : newline + 1;
  const auto lines = static_cast<std::size_t>(std::count(before.begin(), before.begin() + line_start, '\n'));
  error.set_position(1 + lines, index - line_start);
}

std::nullptr_t TextDeserializer::fail_with(JsonError error) {
  failed_with_.emplace(std::move(error));
  return nullptr;
}

JsonError TextDeserializer::take_failure() {
  if (!failed_with_) return failure();
  JsonError error = std::move(*failed_with_);
  failed_with_.reset();
  return error;
}

JsonError TextDeserializer::failure() const {
  JsonError e = JsonError::syntax(failed_kind_, 0, 0);
  locate_at(e, failed_at_);
  return e;
}

JsonError TextDeserializer::locate(JsonError error) const {
  if (!error.has_position()) locate_at(error, index_);
  return error;
}

Result<void, JsonError> TextDeserializer::finish() {
  const char* p = skip_whitespace(cursor(), end());
  if (p != end()) {
    fail_ahead(Kind::TrailingCharacters, p);
    return fail(take_failure());
  }
  move_to(p);
  return {};
}

// Scalars

const char* TextDeserializer::parse_ident(const char* p, std::string_view rest) {
  const char* const e = end();
  if (static_cast<std::size_t>(e - p) >= rest.size() && std::memcmp(p, rest.data(), rest.size()) == 0) {
    return p + rest.size();
  }
  for (const char expected : rest) {
    if (p == e) return fail_here(Kind::EofWhileParsingValue, p);
    if (*p++ != expected) return fail_here(Kind::ExpectedSomeIdent, p);
  }
  return p;
}

// Called at the first digit, after the minus sign of a negative number.
// Integers that fit 64 bits stay integers; "-0", fractions, exponents and
// longer integers become doubles.
const char* TextDeserializer::parse_number(const char* p, bool positive, Number& out) {
  const char* const e = end();
  const auto digit_at = [e](const char* at) { return at < e && is_digit(*at); };
  const char* const start = positive ? p : p - 1;
  std::uint64_t significand = 0;
  bool fits = true;      // significand holds every digit
  bool nonzero = false;  // a digit other than 0 was met
  if (p == e) return fail_here(Kind::EofWhileParsingValue, p);
  const char first = *p++;
  if (first == '0') {
    if (digit_at(p)) return fail_ahead(Kind::InvalidNumber, p);
  } else if (first >= '1' && first <= '9') {
    significand = static_cast<std::uint64_t>(first - '0');
    nonzero = true;
    for (; digit_at(p); ++p) {
      const auto digit = static_cast<std::uint64_t>(*p - '0');
      fits = fits && !__builtin_mul_overflow(significand, 10, &significand) &&
             !__builtin_add_overflow(significand, digit, &significand);
    }
  } else {
    return fail_here(Kind::InvalidNumber, p);
  }

  bool is_float = !fits;
  if (p < e && *p == '.') {
    is_float = true;
    const char* const fraction = ++p;
    for (; digit_at(p); ++p) nonzero |= *p != '0';
    if (p == fraction) return fail_ahead(p == e ? Kind::EofWhileParsingValue : Kind::InvalidNumber, p);
  }
  if (p < e && (*p == 'e' || *p == 'E')) {
    is_float = true;
    bool positive_exponent = true;
    if (++p < e && (*p == '+' || *p == '-')) positive_exponent = *p++ == '+';
    if (p == e) return fail_here(Kind::EofWhileParsingValue, p);
    const char d = *p++;
    if (!is_digit(d)) return fail_here(Kind::InvalidNumber, p);
    std::int32_t exponent = d - '0';
    for (; digit_at(p); ++p) {
      const int digit = *p - '0';
      if (exponent > (std::numeric_limits<std::int32_t>::max() - digit) / 10) {
        // An exponent past 32 bits: infinity is refused at once, anything
        // that shrinks to zero is zero.
        ++p;
        if (nonzero && positive_exponent) return fail_here(Kind::NumberOutOfRange, p);
        while (digit_at(p)) ++p;
        out = Number::from_f64(positive ? 0.0 : -0.0);
        return p;
      }
      exponent = exponent * 10 + digit;
    }
  }

  if (!is_float) {
    if (positive) {
      out = Number::from_u64(significand);
    } else if (significand == 0) {
      out = Number::from_f64(-0.0);
    } else if (significand <= std::uint64_t{1} << 63) {
      out = Number::from_i64(static_cast<std::int64_t>(~significand + 1));
    } else {
      out = Number::from_f64(-static_cast<double>(significand));
    }
    return p;
  }
  const std::string_view token(start, static_cast<std::size_t>(p - start));
  double value = 0;
  const auto [last, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (ec == std::errc::result_out_of_range) {
    if (token_overflows(token)) return fail_here(Kind::NumberOutOfRange, p);
    value = positive ? 0.0 : -0.0;
  } else if (std::isinf(value)) {
    return fail_here(Kind::NumberOutOfRange, p);
  }
  out = Number::from_f64(value);
  return p;
}

// The rest of parse_str, from the first byte that ended a plain run; the
// text is the scratch buffer when copied is set, else the input's own.
const char* TextDeserializer::finish_str(const char* start, const char* p, bool non_ascii, bool& copied) {
  const char* const e = end();
  while (true) {
    if (p == e) return fail_here(Kind::EofWhileParsingString, p);
    if (*p == '"') {
      std::string_view result;
      if (copied) {
        scratch_.append(start, p);
        result = scratch_;
      } else {
        result = std::string_view(start, static_cast<std::size_t>(p - start));
      }
      ++p;
      if (non_ascii && !check_utf8(result).ok()) return fail_here(Kind::InvalidUnicodeCodePoint, p);
      return p;
    }
    if (*p != '\\') return fail_here(Kind::ControlCharacterWhileParsingString, p + 1);
    if (!copied) scratch_.clear();
    scratch_.append(start, p);
    copied = true;
    p = parse_escape(p + 1);
    if (p == nullptr) return nullptr;
    start = p;
    p = skip_to_escape(p, e, non_ascii);
  }
}

// Called after the backslash.
const char* TextDeserializer::parse_escape(const char* p) {
  if (p == end()) return fail_here(Kind::EofWhileParsingString, p);
  switch (*p++) {
    case '"': scratch_ += '"'; return p;
    case '\\': scratch_ += '\\'; return p;
    case '/': scratch_ += '/'; return p;
    case 'b': scratch_ += '\b'; return p;
    case 'f': scratch_ += '\f'; return p;
    case 'n': scratch_ += '\n'; return p;
    case 'r': scratch_ += '\r'; return p;
    case 't': scratch_ += '\t'; return p;
    case 'u': return parse_unicode_escape(p);
    default: return fail_here(Kind::InvalidEscape, p);
  }
}

const char* TextDeserializer::decode_hex_escape(const char* p, std::uint16_t& out) {
  if (end() - p < 4) return fail_here(Kind::EofWhileParsingString, end());
  int value = 0;
  bool valid = true;
  for (int k = 0; k < 4; ++k) {
    const int digit = hex_value(p[k]);
    valid &= digit >= 0;
    value = value * 16 + digit;
  }
  p += 4;
  if (!valid) return fail_here(Kind::InvalidEscape, p);
  out = static_cast<std::uint16_t>(value);
  return p;
}

// A \u escape; a character beyond the basic plane comes as a pair of
// surrogate escapes, and a surrogate on its own is refused.
const char* TextDeserializer::parse_unicode_escape(const char* p) {
  std::uint16_t first = 0;
  p = decode_hex_escape(p, first);
  if (p == nullptr) return nullptr;
  if (first >= 0xdc00 && first <= 0xdfff) return fail_here(Kind::LoneLeadingSurrogateInHexEscape, p);
  if (first < 0xd800 || first > 0xdbff) {
    append_utf8(scratch_, first);
    return p;
  }
  for (const char expected : {'\\', 'u'}) {
    if (p == end()) return fail_here(Kind::EofWhileParsingString, p);
    if (*p++ != expected) return fail_here(Kind::UnexpectedEndOfHexEscape, p);
  }
  std::uint16_t second = 0;
  p = decode_hex_escape(p, second);
  if (p == nullptr) return nullptr;
  if (second < 0xdc00 || second > 0xdfff) return fail_here(Kind::LoneLeadingSurrogateInHexEscape, p);
  append_utf8(scratch_, 0x10000 + ((static_cast<char32_t>(first) - 0xd800) << 10) + (second - 0xdc00));
  return p;
}

// Called at the first byte of the value, before the end of the text.
JsonError TextDeserializer::peek_invalid_type(const char* p, const Expected& expected) {
  std::string unexpected;
  switch (*p) {
    case 'n':
      p = parse_ident(p + 1, "ull");
      if (p == nullptr) return failure();
      unexpected = unexpected_null();
      break;
    case 't':
      p = parse_ident(p + 1, "rue");
      if (p == nullptr) return failure();
      unexpected = unexpected_bool(true);
      break;
    case 'f':
      p = parse_ident(p + 1, "alse");
      if (p == nullptr) return failure();
      unexpected = unexpected_bool(false);
      break;
    case '-':
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9': {
      const bool positive = *p != '-';
      Number n;
      p = parse_number(positive ? p : p + 1, positive, n);
      if (p == nullptr) return failure();
      unexpected = unexpected_number(n);
      break;
    }
    case '"': {
      Str s{};
      p = parse_str(p + 1, s);
      if (p == nullptr) return failure();
      unexpected = unexpected_string(s.text);
      break;
    }
    case '[': unexpected = unexpected_sequence(); break;
    case '{': unexpected = unexpected_map(); break;
    default: fail_ahead(Kind::ExpectedSomeValue, p); return failure();
  }
  move_to(p);
  return locate(JsonError::invalid_type(std::move(unexpected), expected.str()));
}

// The public steps: each runs its step from index_ and keeps where it stopped.

Result<Deserializer::Str, JsonError> TextDeserializer::read_str(const Expected& expected) {
  Str s{};
  const char* p = read_str_at(cursor(), expected, s);
  if (p == nullptr) return fail(take_failure());
  move_to(p);
  return s;
}

const char* TextDeserializer::read_number_at(const char* p, const Expected& expected, Number& out) {
  p = skip_whitespace(p, end());
  if (p == end()) return fail_ahead(Kind::EofWhileParsingValue, p);
  const bool positive = *p != '-';
  if (positive && !is_digit(*p)) return fail_with(peek_invalid_type(p, expected));
  return parse_number(positive ? p : p + 1, positive, out);
}

Result<Number, JsonError> TextDeserializer::read_number(const Expected& expected) {
  Number n;
  const char* p = read_number_at(cursor(), expected, n);
  if (p == nullptr) return fail(take_failure());
  move_to(p);
  return n;
}

Result<Deserializer::Form, JsonError> TextDeserializer::open_record(const Expected& expected) {
  Form form{};
  const char* p = open_record_at(cursor(), expected, form);
  if (p == nullptr) return fail(take_failure());
  move_to(p);
  return form;
}

Result<void, JsonError> TextDeserializer::open_seq(const Expected& expected) {
  const char* p = open_seq_at(cursor(), expected);
  if (p == nullptr) return fail(take_failure());
  move_to(p);
  return {};
}

Result<bool, JsonError> TextDeserializer::next_element(bool& first) {
  bool more = false;
  const char* p = next_element_at(cursor(), first, more);
  if (p == nullptr) return fail(take_failure());
  move_to(p);
  return more;
}

Result<std::optional<std::string_view>, JsonError> TextDeserializer::next_key(bool& first) {
  bool more = false;
  std::string_view key;
  const char* p = next_key_at(cursor(), first, more, key);
  if (p == nullptr) return fail(take_failure());
  move_to(p);
  if (!more) return std::optional<std::string_view>();
  return std::optional<std::string_view>(key);
}

Result<void, JsonError> TextDeserializer::begin_value() {
  const char* p = begin_value_at(cursor());
  if (p == nullptr) return fail(take_failure());
  move_to(p);
  return {};
}

Result<void, JsonError> TextDeserializer::close_seq() {
  const char* p = close_seq_at(cursor());
  if (p == nullptr) return fail(take_failure());
  move_to(p);
  return {};
}

Result<void, JsonError> TextDeserializer::close_map() {
  const char* p = close_map_at(cursor());
  if (p == nullptr) return fail(take_failure());
  move_to(p);
  return {};
}

// Whole values. Recursion is bounded by the depth limit of enter_container.

// Called at the first byte of the value, or at the end of the text. Hands
// the value to put as the arguments of a Value constructor, so that put can
// build it in place.
template <class Put>
const char* TextDeserializer::parse_scalar(const char* p, Put put) {
  if (p == end()) return fail_ahead(Kind::EofWhileParsingValue, p);
  switch (*p) {
    case 'n':
      p = parse_ident(p + 1, "ull");
      if (p != nullptr) put(nullptr);
      return p;
    case 't':
      p = parse_ident(p + 1, "rue");
      if (p != nullptr) put(true);
      return p;
    case 'f':
      p = parse_ident(p + 1, "alse");
      if (p != nullptr) put(false);
      return p;
    case '-':
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9': {
      const bool positive = *p != '-';
      Number n;
      p = parse_number(positive ? p : p + 1, positive, n);
      if (p != nullptr) put(n);
      return p;
    }
    case '"': {
      Str s{};
      p = parse_str(p + 1, s);
      if (p != nullptr) put(s.text);
      return p;
    }
    default: return fail_ahead(Kind::ExpectedSomeValue, p);
  }
}

// Reads the value ahead and hands it to put, as parse_scalar does. Put is
// called once the value is complete: reading a container grows the element
// stacks that put may write to.
template <class Put>
const char* TextDeserializer::parse_into(const char* p, Put put) {
  p = skip_whitespace(p, end());
  if (p != end() && *p == '[') {
    Array items;
    p = parse_array(p, items);
    if (p != nullptr) put(std::move(items));
    return p;
  }
  if (p != end() && *p == '{') {
    Object members;
    p = parse_object(p, members);
    if (p != nullptr) put(std::move(members));
    return p;
  }
  return parse_scalar(p, put);
}

Result<void, JsonError> TextDeserializer::read_value(Value& out) {
  const char* p = parse_into(cursor(), [&out](auto&& value) { out = Value(std::forward<decltype(value)>(value)); });
  if (p == nullptr) {
    value_stack_.clear();
    member_stack_.clear();
    return fail(take_failure());
  }
  move_to(p);
  return {};
}

// Called at the opening bracket.
const char* TextDeserializer::parse_array(const char* p, Array& out) {
  p = enter_container(p);
  if (p == nullptr) return nullptr;
  const std::size_t base = value_stack_.size();
  const auto push = [this](auto&& value) { value_stack_.emplace_back(std::forward<decltype(value)>(value)); };
  bool first = true;
  while (true) {
    bool more = false;
    p = next_element_at(p, first, more);
    if (p == nullptr) return nullptr;
    if (!more) break;
    p = parse_into(p, push);
    if (p == nullptr) return nullptr;
  }
  p = close_seq_at(p);
  if (p == nullptr) return nullptr;
  const auto items = value_stack_.begin() + static_cast<std::ptrdiff_t>(base);
  out.assign(std::make_move_iterator(items), std::make_move_iterator(value_stack_.end()));
  value_stack_.erase(items, value_stack_.end());
  return p;
}

// Called at the opening brace. A repeated key keeps its first place and
// takes the last value.
const char* TextDeserializer::parse_object(const char* p, Object& out) {
  p = enter_container(p);
  if (p == nullptr) return nullptr;
  const std::size_t base = member_stack_.size();
  MemberIndex index;
  bool first = true;
  while (true) {
    bool more = false;
    std::string_view key;
    p = next_key_at(p, first, more, key);
    if (p == nullptr) return nullptr;
    if (!more) break;
    const auto found = index.find(std::span(member_stack_).subspan(base), key);
    const std::size_t at = found ? base + *found : member_stack_.size();
    if (at == member_stack_.size()) member_stack_.emplace_back().key.assign(key);
    p = begin_value_at(p);
    if (p == nullptr) return nullptr;
    p = parse_into(p, [this, at](auto&& value) {
      member_stack_[at].value = Value(std::forward<decltype(value)>(value));
    });
    if (p == nullptr) return nullptr;
  }
  p = close_map_at(p);
  if (p == nullptr) return nullptr;
  const auto members = member_stack_.begin() + static_cast<std::ptrdiff_t>(base);
  out = Object(std::vector<Member>(std::make_move_iterator(members), std::make_move_iterator(member_stack_.end())));
  member_stack_.erase(members, member_stack_.end());
  return p;
}

// Skipping. Iterative, with the open containers on an explicit stack, so
// that no depth of nesting can exhaust the call stack.

// Called at the first digit, after the minus sign of a negative number.
const char* TextDeserializer::ignore_number(const char* p) {
  const char* const e = end();
  const auto digit_at = [e](const char* at) { return at < e && is_digit(*at); };
  const char first = p < e ? *p++ : 0;
  if (first == '0') {
    if (digit_at(p)) return fail_ahead(Kind::InvalidNumber, p);
  } else if (first >= '1' && first <= '9') {
    while (digit_at(p)) ++p;
  } else {
    return fail_here(Kind::InvalidNumber, p);
  }
  if (p < e && *p == '.') {
    ++p;
    if (!digit_at(p)) return fail_ahead(Kind::InvalidNumber, p);
    while (digit_at(p)) ++p;
  }
  if (p < e && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < e && (*p == '+' || *p == '-')) ++p;
    const char d = p < e ? *p++ : 0;
    if (!is_digit(d)) return fail_here(Kind::InvalidNumber, p);
    while (digit_at(p)) ++p;
  }
  return p;
}

// Called after the backslash.
const char* TextDeserializer::ignore_escape(const char* p) {
  if (p == end()) return fail_here(Kind::EofWhileParsingString, p);
  switch (*p++) {
    case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': return p;
    // Any four hex digits do here: whether they form a character depends on
    // a read that is not made.
    case 'u': {
      std::uint16_t unit = 0;
      return decode_hex_escape(p, unit);
    }
    default: return fail_here(Kind::InvalidEscape, p);
  }
}

// Called after the opening quote.
const char* TextDeserializer::ignore_str(const char* p) {
  const char* const e = end();
  bool non_ascii = false;
  while (true) {
    p = skip_to_escape(p, e, non_ascii);
    if (p == e) return fail_here(Kind::EofWhileParsingString, p);
    const char c = *p++;
    if (c == '"') return p;
    if (c != '\\') return fail_here(Kind::ControlCharacterWhileParsingString, p);
    p = ignore_escape(p);
    if (p == nullptr) return nullptr;
  }
}

// Called at the first byte of the value, or at the end of the text.
const char* TextDeserializer::ignore_scalar(const char* p) {
  if (p == end()) return fail_ahead(Kind::EofWhileParsingValue, p);
  switch (*p) {
    case 'n': return parse_ident(p + 1, "ull");
    case 't': return parse_ident(p + 1, "rue");
    case 'f': return parse_ident(p + 1, "alse");
    case '-': return ignore_number(p + 1);
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
      return ignore_number(p);
    case '"': return ignore_str(p + 1);
    default: return fail_ahead(Kind::ExpectedSomeValue, p);
  }
}

const char* TextDeserializer::skip_value_at(const char* p) {
  const char* const e = end();
  skip_stack_.clear();
  bool in_container = false;
  char current = 0;  // '[' or '{' of the innermost open container
  while (true) {
    p = skip_whitespace(p, e);
    bool opened = false;
    if (p != e && (*p == '[' || *p == '{')) {
      if (in_container) skip_stack_.push_back(current);
      current = *p++;
      in_container = true;
      opened = true;
    } else {
      p = ignore_scalar(p);
      if (p == nullptr) return nullptr;
    }
    if (!in_container) return p;
    // After a value a comma or the closing bracket follows; a container
    // just opened may close at once or hold its first item.
    bool accept_comma = !opened;
    while (true) {
      p = skip_whitespace(p, e);
      if (p == e) return fail_ahead(current == '[' ? Kind::EofWhileParsingList : Kind::EofWhileParsingObject, p);
      if (*p == ',' && accept_comma) {
        ++p;
        break;
      }
      const bool closes = (*p == ']' && current == '[') || (*p == '}' && current == '{');
      if (!closes) {
        if (accept_comma) {
          return fail_ahead(current == '[' ? Kind::ExpectedListCommaOrEnd : Kind::ExpectedObjectCommaOrEnd, p);
        }
        break;
      }
      ++p;
      if (skip_stack_.empty()) return p;
      current = skip_stack_.back();
      skip_stack_.pop_back();
      accept_comma = true;
    }
    if (current == '{') {
      // Unlike a read object, a skipped one that ends where a key is due
      // reports the object, not a value.
      p = skip_whitespace(p, e);
      if (p == e) return fail_ahead(Kind::EofWhileParsingObject, p);
      if (*p != '"') return fail_ahead(Kind::KeyMustBeAString, p);
      p = ignore_str(p + 1);
      if (p == nullptr) return nullptr;
      p = skip_whitespace(p, e);
      if (p == e) return fail_ahead(Kind::EofWhileParsingObject, p);
      if (*p != ':') return fail_ahead(Kind::ExpectedColon, p);
      ++p;
    }
  }
}

Result<void, JsonError> TextDeserializer::skip_value() {
  const char* p = skip_value_at(cursor());
  if (p == nullptr) return fail(take_failure());
  move_to(p);
  return {};
}

}  // namespace pelk::json
