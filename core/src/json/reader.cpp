#include "pelk/json/reader.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "pelk/text.hpp"

namespace pelk::json {
namespace {

using Kind = JsonError::Kind;

static_assert(std::endian::native == std::endian::little, "the word scans take the first byte as the lowest");

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHigh = 0x8080808080808080u;

std::uint64_t load_word(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

bool is_whitespace(unsigned char c) {
  constexpr std::uint64_t kMask = (1ull << ' ') | (1ull << '\n') | (1ull << '\t') | (1ull << '\r');
  return c <= ' ' && ((kMask >> c) & 1) != 0;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The first byte at or after p that is not whitespace, or end.
[[gnu::always_inline]] inline const char* skip_whitespace(const char* p, const char* end) {
  while (p < end) {
    if (!is_whitespace(static_cast<unsigned char>(*p))) return p;
    // A single blank, as after a colon: the byte after it is looked at
    // together with it rather than after it.
    if (end - p >= 2 && !is_whitespace(static_cast<unsigned char>(p[1]))) return p + 1;
    ++p;
    // Most other whitespace is an indent after a newline: spaces go eight at
    // a time.
    for (; end - p >= 8; p += 8) {
      const std::uint64_t others = load_word(p) ^ (kOnes * ' ');
      if (others != 0) {
        p += std::countr_zero(others) / 8;
        break;
      }
    }
  }
  return p;
}

// The first byte at or after p that ends a plain run of a string: a quote,
// a backslash or a control character; or end. Eight bytes at a time where it
// can. Sets non_ascii when the run may hold a byte above 0x7f.
[[gnu::always_inline]] inline const char* skip_to_escape(const char* p, const char* end, bool& non_ascii) {
  std::uint64_t high = 0;
  for (; end - p >= 8; p += 8) {
    const std::uint64_t chunk = load_word(p);
    const std::uint64_t quote = chunk ^ (kOnes * '"');
    const std::uint64_t backslash = chunk ^ (kOnes * '\\');
    // A byte is flagged when it is zero after the xor, or below 0x20; the
    // lowest flag is exact.
    const std::uint64_t hits = ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
                               ((chunk - kOnes * 0x20) & ~chunk);
    high |= chunk;
    if ((hits & kHigh) != 0) {
      non_ascii |= (high & kHigh) != 0;
      return p + std::countr_zero(hits & kHigh) / 8;
    }
  }
  non_ascii |= (high & kHigh) != 0;
  for (; p < end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\' || c < 0x20) break;
    non_ascii |= c >= 0x80;
  }
  return p;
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

// An object this large finds its repeated keys through a hash index rather
// than by scanning its members.
constexpr std::size_t kScanLimit = 16;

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

// Notes a failure at the last byte read; at is where reading stopped.
std::nullptr_t TextDeserializer::fail_here(Kind kind, const char* at) {
  move_to(at);
  failed_kind_ = kind;
  failed_at_ = index_;
  return nullptr;
}

// Notes a failure at the byte about to be read, the one at at.
std::nullptr_t TextDeserializer::fail_ahead(Kind kind, const char* at) {
  move_to(at);
  failed_kind_ = kind;
  failed_at_ = std::min(text_.size(), index_ + 1);
  return nullptr;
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
    return fail(failure());
  }
  move_to(p);
  return {};
}

// Called at the opening bracket.
const char* TextDeserializer::enter_container(const char* p) {
  if (--remaining_depth_ == 0) return fail_ahead(Kind::RecursionLimitExceeded, p);
  return p + 1;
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

// Called after the opening quote. A string without escapes is a view into
// the text; one with escapes is decoded into the scratch buffer. The plain
// ASCII case is inlined into each caller, so that the view stays in
// registers on its way into a result.
[[gnu::always_inline]] inline const char* TextDeserializer::parse_str(const char* p, Str& out) {
  const char* const start = p;
  bool non_ascii = false;
  p = skip_to_escape(p, end(), non_ascii);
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

Result<Deserializer::Str, JsonError> TextDeserializer::read_str(const Expected& expected) {
  const char* p = skip_whitespace(cursor(), end());
  if (p == end()) {
    fail_ahead(Kind::EofWhileParsingValue, p);
    return fail(failure());
  }
  if (*p != '"') return fail(peek_invalid_type(p, expected));
  Str s{};
  p = parse_str(p + 1, s);
  if (p == nullptr) return fail(failure());
  move_to(p);
  return s;
}

Result<Number, JsonError> TextDeserializer::read_number(const Expected& expected) {
  const char* p = skip_whitespace(cursor(), end());
  if (p == end()) {
    fail_ahead(Kind::EofWhileParsingValue, p);
    return fail(failure());
  }
  const bool positive = *p != '-';
  if (positive && !is_digit(*p)) return fail(peek_invalid_type(p, expected));
  Number n;
  p = parse_number(positive ? p : p + 1, positive, n);
  if (p == nullptr) return fail(failure());
  move_to(p);
  return n;
}

// Containers

Result<Deserializer::Form, JsonError> TextDeserializer::open_record(const Expected& expected) {
  const char* p = skip_whitespace(cursor(), end());
  if (p == end()) {
    fail_ahead(Kind::EofWhileParsingValue, p);
    return fail(failure());
  }
  const char bracket = *p;
  if (bracket != '[' && bracket != '{') return fail(peek_invalid_type(p, expected));
  p = enter_container(p);
  if (p == nullptr) return fail(failure());
  move_to(p);
  return bracket == '[' ? Form::Array : Form::Object;
}

Result<void, JsonError> TextDeserializer::open_seq(const Expected& expected) {
  const char* p = skip_whitespace(cursor(), end());
  if (p == end()) {
    fail_ahead(Kind::EofWhileParsingValue, p);
    return fail(failure());
  }
  if (*p != '[') return fail(peek_invalid_type(p, expected));
  p = enter_container(p);
  if (p == nullptr) return fail(failure());
  move_to(p);
  return {};
}

// Stops at the next element, or at the closing bracket.
[[gnu::always_inline]] inline const char* TextDeserializer::element_ahead(const char* p, bool& first, bool& more) {
  const char* const e = end();
  p = skip_whitespace(p, e);
  more = false;
  if (p == e) return fail_ahead(Kind::EofWhileParsingList, p);
  if (*p == ']') return p;
  more = true;
  if (first) {
    first = false;
    return p;
  }
  if (*p != ',') return fail_ahead(Kind::ExpectedListCommaOrEnd, p);
  p = skip_whitespace(p + 1, e);
  if (p == e) return fail_ahead(Kind::EofWhileParsingValue, p);
  if (*p == ']') return fail_ahead(Kind::TrailingComma, p);
  return p;
}

Result<bool, JsonError> TextDeserializer::next_element(bool& first) {
  bool more = false;
  const char* p = element_ahead(cursor(), first, more);
  if (p == nullptr) return fail(failure());
  move_to(p);
  return more;
}

// Stops at the next key's opening quote, or at the closing brace.
[[gnu::always_inline]] inline const char* TextDeserializer::key_ahead(const char* p, bool& first, bool& more) {
  const char* const e = end();
  p = skip_whitespace(p, e);
  more = false;
  if (p == e) return fail_ahead(Kind::EofWhileParsingObject, p);
  if (*p == '}') return p;
  more = true;
  if (first) {
    first = false;
    if (*p != '"') return fail_ahead(Kind::KeyMustBeAString, p);
    return p;
  }
  if (*p != ',') return fail_ahead(Kind::ExpectedObjectCommaOrEnd, p);
  p = skip_whitespace(p + 1, e);
  if (p == e) return fail_ahead(Kind::EofWhileParsingValue, p);
  if (*p == '"') return p;
  if (*p == '}') return fail_ahead(Kind::TrailingComma, p);
  return fail_ahead(Kind::KeyMustBeAString, p);
}

Result<std::optional<std::string_view>, JsonError> TextDeserializer::next_key(bool& first) {
  bool more = false;
  const char* p = key_ahead(cursor(), first, more);
  if (p == nullptr) return fail(failure());
  if (!more) {
    move_to(p);
    return std::optional<std::string_view>();
  }
  Str key{};
  p = parse_str(p + 1, key);
  if (p == nullptr) return fail(failure());
  move_to(p);
  return std::optional<std::string_view>(key.text);
}

[[gnu::always_inline]] inline const char* TextDeserializer::parse_colon(const char* p) {
  p = skip_whitespace(p, end());
  if (p == end()) return fail_ahead(Kind::EofWhileParsingObject, p);
  if (*p != ':') return fail_ahead(Kind::ExpectedColon, p);
  return p + 1;
}

Result<void, JsonError> TextDeserializer::begin_value() {
  const char* p = parse_colon(cursor());
  if (p == nullptr) return fail(failure());
  move_to(p);
  return {};
}

const char* TextDeserializer::close_seq_step(const char* p) {
  const char* const e = end();
  ++remaining_depth_;
  p = skip_whitespace(p, e);
  if (p == e) return fail_ahead(Kind::EofWhileParsingList, p);
  if (*p == ']') return p + 1;
  if (*p == ',') {
    p = skip_whitespace(p + 1, e);
    return fail_ahead(p != e && *p == ']' ? Kind::TrailingComma : Kind::TrailingCharacters, p);
  }
  return fail_ahead(Kind::TrailingCharacters, p);
}

const char* TextDeserializer::close_map_step(const char* p) {
  const char* const e = end();
  ++remaining_depth_;
  p = skip_whitespace(p, e);
  if (p == e) return fail_ahead(Kind::EofWhileParsingObject, p);
  if (*p == '}') return p + 1;
  if (*p == ',') return fail_ahead(Kind::TrailingComma, p);
  return fail_ahead(Kind::TrailingCharacters, p);
}

Result<void, JsonError> TextDeserializer::close_seq() {
  const char* p = close_seq_step(cursor());
  if (p == nullptr) return fail(failure());
  move_to(p);
  return {};
}

Result<void, JsonError> TextDeserializer::close_map() {
  const char* p = close_map_step(cursor());
  if (p == nullptr) return fail(failure());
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
    return fail(failure());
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
    p = element_ahead(p, first, more);
    if (p == nullptr) return nullptr;
    if (!more) break;
    p = parse_into(p, push);
    if (p == nullptr) return nullptr;
  }
  p = close_seq_step(p);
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
  std::optional<std::unordered_map<std::string, std::size_t>> index;  // key to member, once the object is large
  bool first = true;
  while (true) {
    bool more = false;
    p = key_ahead(p, first, more);
    if (p == nullptr) return nullptr;
    if (!more) break;
    Str key{};
    p = parse_str(p + 1, key);
    if (p == nullptr) return nullptr;
    std::size_t at = member_stack_.size();
    if (at - base < kScanLimit) {
      for (std::size_t k = base; k < member_stack_.size(); ++k) {
        if (detail::same_key(member_stack_[k].key, key.text)) {
          at = k;
          break;
        }
      }
    } else {
      if (!index) {
        index.emplace();
        for (std::size_t k = base; k < member_stack_.size(); ++k) index->emplace(member_stack_[k].key, k);
      }
      at = index->try_emplace(std::string(key.text), at).first->second;
    }
    if (at == member_stack_.size()) member_stack_.emplace_back().key.assign(key.text);
    p = parse_colon(p);
    if (p == nullptr) return nullptr;
    p = parse_into(p, [this, at](auto&& value) {
      member_stack_[at].value = Value(std::forward<decltype(value)>(value));
    });
    if (p == nullptr) return nullptr;
  }
  p = close_map_step(p);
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

const char* TextDeserializer::skip_any(const char* p) {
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
  const char* p = skip_any(cursor());
  if (p == nullptr) return fail(failure());
  move_to(p);
  return {};
}

}  // namespace pelk::json
