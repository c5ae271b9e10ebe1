#pragma once
// The number parsers that the conversions build on: decimal integers of the
// ten fixed widths and floats of both precisions, with the parse errors and
// their fixed texts, and the decimal printing of 128-bit integers.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "pelk/error.hpp"
#include "pelk/result.hpp"

namespace pelk {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 Uint128;

// What the conversions need to know of each integer width; the standard
// traits do not cover the 128-bit types in strict mode.
template <class T>
struct IntTraits;

#define PELK_INT_TRAITS(T, U, NAME, SIGNED, MIN, MAX) \
  template <>                                        \
  struct IntTraits<T> {                              \
    using Unsigned = U;                              \
    static constexpr std::string_view name = NAME;   \
    static constexpr bool is_signed = SIGNED;        \
    static constexpr T min = MIN;                    \
    static constexpr T max = MAX;                    \
  }
PELK_INT_TRAITS(std::int8_t, std::uint8_t, "i8", true, INT8_MIN, INT8_MAX);
PELK_INT_TRAITS(std::int16_t, std::uint16_t, "i16", true, INT16_MIN, INT16_MAX);
PELK_INT_TRAITS(std::int32_t, std::uint32_t, "i32", true, INT32_MIN, INT32_MAX);
PELK_INT_TRAITS(std::int64_t, std::uint64_t, "i64", true, INT64_MIN, INT64_MAX);
PELK_INT_TRAITS(Int128, Uint128, "i128", true, static_cast<Int128>(static_cast<Uint128>(1) << 127),
                static_cast<Int128>((static_cast<Uint128>(1) << 127) - 1));
PELK_INT_TRAITS(std::uint8_t, std::uint8_t, "u8", false, 0, UINT8_MAX);
PELK_INT_TRAITS(std::uint16_t, std::uint16_t, "u16", false, 0, UINT16_MAX);
PELK_INT_TRAITS(std::uint32_t, std::uint32_t, "u32", false, 0, UINT32_MAX);
PELK_INT_TRAITS(std::uint64_t, std::uint64_t, "u64", false, 0, UINT64_MAX);
PELK_INT_TRAITS(Uint128, Uint128, "u128", false, 0, ~static_cast<Uint128>(0));
#undef PELK_INT_TRAITS

// One of the ten widths i8 ... i128, u8 ... u128.
template <class T>
concept FixedInt = requires { IntTraits<T>::name; };
template <class T>
concept SignedFixedInt = FixedInt<T> && IntTraits<T>::is_signed;
template <class T>
concept UnsignedFixedInt = FixedInt<T> && !IntTraits<T>::is_signed;

// The error of the decimal integer parser.
class ParseIntError final : public Error {
 public:
  enum class Kind { Empty, InvalidDigit, PosOverflow, NegOverflow };

  explicit ParseIntError(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }
  std::string message() const override;
  // "ParseIntError { kind: InvalidDigit }".
  std::string debug_string() const;

 private:
  Kind kind_;
};

// The error of a narrowing integer conversion; it has a single kind.
class TryFromIntError final : public Error {
 public:
  std::string message() const override;
};

// The error of the float parser.
class ParseFloatError final : public Error {
 public:
  enum class Kind { Empty, Invalid };

  explicit ParseFloatError(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }
  std::string message() const override;
  // "ParseFloatError { kind: Invalid }".
  std::string debug_string() const;

 private:
  Kind kind_;
};

// Decimal: an optional '+' (or '-' for a signed width), then one or more
// ASCII digits, nothing else. The first position where a character is not a
// digit, or the value leaves the width's range, decides the error; at one
// position a non-digit wins over an overflow.
template <FixedInt T>
Result<T, ParseIntError> parse_int(std::string_view text);

// An optional sign, then "inf", "infinity" or "nan" in any case, or decimal
// digits with at most one '.', at least one digit, and an optional exponent.
// Rounds to nearest, ties to even, straight to T; a magnitude too large for T
// becomes an infinity, one too small a zero. No locale, no whitespace.
template <class T>
  requires(std::is_same_v<T, float> || std::is_same_v<T, double>)
Result<T, ParseFloatError> parse_float(std::string_view text);

// Decimal text, with a leading '-' when negative.
std::string to_decimal(Int128 value);
std::string to_decimal(Uint128 value);

}  // namespace pelk
