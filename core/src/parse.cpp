/*
 * Parses fixed-width integers and float or double from text, and formats 128-bit integers in
 * decimal. Each failure is reported as a kind with fixed message and debug text. Integers are
 * built digit by digit with overflow checks. Floats must first pass a strict decimal grammar, with
 * inf, infinity and nan accepted in any case. from_chars then does the conversion, and
 * out-of-range results are settled here as infinity or zero.
 */
#include "pelk/parse.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace pelk {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view text, std::string_view word) {
  // word must already be lowercase; the lengths must also match, so "in" never equals "inf".
  return std::equal(text.begin(), text.end(), word.begin(), word.end(),
                    [](char a, char b) { return ascii_lower(a) == b; });
}

std::size_t skip_digits(std::string_view s, std::size_t i) {
  while (i < s.size() && is_digit(s[i])) ++i;
  return i;
}

// Digits with at most one '.', at least one digit, then an optional exponent
// of 'e' or 'E', an optional sign and at least one digit.
bool is_decimal_float(std::string_view s) {
  // "12.5e3" has 2 integer digits and 1 fraction digit. ".5" and "5." pass, while "." fails.
  std::size_t i = skip_digits(s, 0);
  std::size_t digits = i;
  if (i < s.size() && s[i] == '.') {
    const std::size_t fraction = i + 1;
    i = skip_digits(s, fraction);
    digits += i - fraction;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t exponent = i;
    i = skip_digits(s, exponent);
    // An exponent marker needs digits after it, so "1e" and "1e+" fail.
    if (i == exponent) return false;
  }
  // Anything left over, such as a trailing space, fails.
  return i == s.size();
}

// Whether a decimal float text that is not zero stands for a magnitude of at
// least 0.1: from_chars says only "out of range", and this tells overflow
// from underflow. The exponent saturates, since only its sign matters here.
bool is_at_least_a_tenth(std::string_view s) {
  // scale counts the integer digits from the first significant one, minus the zeros that open the
  // fraction when there are none. So "12.3" gives 2, "0.05" gives -1, and the exponent is then
  // added.
  long scale = 0;
  bool significant = false;
  std::size_t i = 0;
  for (; i < s.size() && is_digit(s[i]); ++i) {
    if (significant || s[i] != '0') {
      significant = true;
      ++scale;
    }
  }
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && is_digit(s[i]) && !significant; ++i) {
      if (s[i] == '0') {
        --scale;
      } else {
        significant = true;
      }
    }
    i = skip_digits(s, i);
  }
  // Only an exponent can remain here, because the text has already passed is_decimal_float.
  if (i < s.size()) {  // the exponent
    ++i;
    const bool negative = s[i] == '-';
    if (s[i] == '+' || s[i] == '-') ++i;
    long exponent = 0;
    // Saturating at a million keeps long from overflowing on very long exponents.
    for (; i < s.size(); ++i) exponent = std::min(exponent * 10 + (s[i] - '0'), 1'000'000L);
    scale += negative ? -exponent : exponent;
  }
  // "1e400" gives scale 401, which is true, and "1e-400" gives -399, which is false.
  return scale > 0;
}

}  // namespace

std::string ParseIntError::message() const {
  switch (kind_) {
    case Kind::Empty: return "cannot parse integer from empty string";
    case Kind::InvalidDigit: return "invalid digit found in string";
    case Kind::PosOverflow: return "number too large to fit in target type";
    case Kind::NegOverflow: return "number too small to fit in target type";
  }
  return {};
}

std::string ParseIntError::debug_string() const {
  constexpr std::string_view kNames[] = {"Empty", "InvalidDigit", "PosOverflow", "NegOverflow"};
  // The names follow the order of Kind's values, which this indexing relies on.
  return "ParseIntError { kind: " + std::string(kNames[static_cast<int>(kind_)]) + " }";
}

std::string TryFromIntError::message() const { return "out of range integral type conversion attempted"; }

std::string ParseFloatError::message() const {
  switch (kind_) {
    case Kind::Empty: return "cannot parse float from empty string";
    case Kind::Invalid: return "invalid float literal";
  }
  return {};
}

std::string ParseFloatError::debug_string() const {
  return std::string("ParseFloatError { kind: ") + (kind_ == Kind::Empty ? "Empty" : "Invalid") + " }";
}

template <FixedInt T>
Result<T, ParseIntError> parse_int(std::string_view text) {
  using Kind = ParseIntError::Kind;
  if (text.empty()) return fail(ParseIntError(Kind::Empty));
  // A lone sign has no digits and counts as an invalid digit, not as empty.
  if (text == "+" || text == "-") return fail(ParseIntError(Kind::InvalidDigit));
  bool negative = false;
  if (text.front() == '+') {
    text.remove_prefix(1);
  } else if (IntTraits<T>::is_signed && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  // Negative values build downward so that the most negative value fits. For int8, "-128" goes -1,
  // -12, -120, -128.
  const Kind overflow = negative ? Kind::NegOverflow : Kind::PosOverflow;
  T value = 0;
  for (char c : text) {
    const bool shifted_out = __builtin_mul_overflow(value, T(10), &value);
    // The multiply runs before the digit check, so a bad character outranks the overflow it would
    // cause. With uint8, "26x" gives InvalidDigit, not PosOverflow.
    if (!is_digit(c)) return fail(ParseIntError(Kind::InvalidDigit));
    if (shifted_out) return fail(ParseIntError(overflow));
    const T digit = static_cast<T>(c - '0');
    const bool out = negative ? __builtin_sub_overflow(value, digit, &value)
                              : __builtin_add_overflow(value, digit, &value);
    if (out) return fail(ParseIntError(overflow));
  }
  return value;
}

template Result<std::int8_t, ParseIntError> parse_int(std::string_view);
template Result<std::int16_t, ParseIntError> parse_int(std::string_view);
template Result<std::int32_t, ParseIntError> parse_int(std::string_view);
template Result<std::int64_t, ParseIntError> parse_int(std::string_view);
template Result<Int128, ParseIntError> parse_int(std::string_view);
template Result<std::uint8_t, ParseIntError> parse_int(std::string_view);
template Result<std::uint16_t, ParseIntError> parse_int(std::string_view);
template Result<std::uint32_t, ParseIntError> parse_int(std::string_view);
template Result<std::uint64_t, ParseIntError> parse_int(std::string_view);
template Result<Uint128, ParseIntError> parse_int(std::string_view);

template <class T>
  requires(std::is_same_v<T, float> || std::is_same_v<T, double>)
Result<T, ParseFloatError> parse_float(std::string_view text) {
  using Kind = ParseFloatError::Kind;
  if (text.empty()) return fail(ParseFloatError(Kind::Empty));
  std::string_view body = text;
  const bool negative = body.front() == '-';
  // The sign is stripped here and applied at the end by multiplying, so "-0" gives negative zero.
  if (body.front() == '+' || body.front() == '-') body.remove_prefix(1);
  const T sign = negative ? T(-1) : T(1);

  if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
    return sign * std::numeric_limits<T>::infinity();
  }
  // copysign takes the sign bit from the text, so "-nan" yields a NaN with its sign bit set.
  if (equals_ignoring_case(body, "nan")) return std::copysign(std::numeric_limits<T>::quiet_NaN(), sign);
  // Only digits, one point and an exponent pass, so whitespace, a second sign and "0x" forms are
  // rejected before from_chars.
  if (!is_decimal_float(body)) return fail(ParseFloatError(Kind::Invalid));

  T value = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // On a range error the value is settled here. An overflow becomes infinity and an underflow
    // zero: for double, "1e400" gives infinity and "1e-400" gives zero.
    value = is_at_least_a_tenth(body) ? std::numeric_limits<T>::infinity() : T(0);
  } else if (ec != std::errc() || end != body.data() + body.size()) {
    // Any other error, or text left unread, is reported as Invalid.
    return fail(ParseFloatError(Kind::Invalid));
  }
  return sign * value;
}

template Result<float, ParseFloatError> parse_float(std::string_view);
template Result<double, ParseFloatError> parse_float(std::string_view);

namespace {

// Writes the digits of value backwards, ending at end; returns the first.
char* write_digits(Uint128 value, char* end) {
  // The do-while loop writes one "0" for zero.
  do {
    *--end = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value != 0);
  return end;
}

}  // namespace

std::string to_decimal(Uint128 value) {
  // 40 bytes hold the 39 digits of the largest 128-bit unsigned value.
  char buffer[40];
  char* first = write_digits(value, buffer + sizeof buffer);
  return std::string(first, buffer + sizeof buffer);
}

std::string to_decimal(Int128 value) {
  // One byte more than the unsigned case makes room for the sign.
  char buffer[41];
  // The magnitude of the most negative value only fits the unsigned type.
  const Uint128 magnitude = value < 0 ? Uint128(0) - static_cast<Uint128>(value) : static_cast<Uint128>(value);
  char* first = write_digits(magnitude, buffer + sizeof buffer);
  // The minus goes directly in front of the digits written backwards.
  if (value < 0) *--first = '-';
  return std::string(first, buffer + sizeof buffer);
}

}  // namespace pelk
