/*
 * Tests the integer and float conversions of pelk/convert.hpp by turning every result into one
 * string: the value in decimal on success, or the full error message with its causes on failure,
 * so each case is a single string comparison. with_width maps a width name from "i8" to "u128" to
 * a std::type_identity tag and passes it to a generic lambda. That lets tables written as plain
 * strings reach each template instantiation at run time. str_to_int_as and variant_to_integer_as
 * build on it. The float, string and object tests call their functions directly, and the last test
 * checks ConversionError's kind, fields and debug text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "pelk/convert.hpp"

namespace pelk {
namespace {

// std::to_string has no overload for the 128-bit types, so those go through to_decimal; if
// constexpr keeps the unused branch from being instantiated. The 8-bit types promote to int inside
// std::to_string, so they print as numbers rather than characters.
template <class T>
std::string decimal(T value) {
  if constexpr (std::is_same_v<T, Int128> || std::is_same_v<T, Uint128>) {
    return to_decimal(value);
  } else {
    return std::to_string(value);
  }
}

// The value in decimal, or the error followed by its causes.
template <class T>
std::string outcome(const Result<T, ConversionError>& r) {
  // *r is evaluated only when r.ok() holds, so a failed result never has its value read.
  return r.ok() ? decimal(*r) : full_error_message(r.error());
}

// Calls f with a std::type_identity of the width named "i8" ... "u128".
template <class F>
std::string with_width(std::string_view width, F f) {
  // Each branch instantiates f for a different T, but all of them return std::string because every
  // lambda passed in returns outcome(...).
  if (width == "i8") return f(std::type_identity<std::int8_t>{});
  if (width == "i16") return f(std::type_identity<std::int16_t>{});
  if (width == "i32") return f(std::type_identity<std::int32_t>{});
  if (width == "i64") return f(std::type_identity<std::int64_t>{});
  if (width == "i128") return f(std::type_identity<Int128>{});
  if (width == "u8") return f(std::type_identity<std::uint8_t>{});
  if (width == "u16") return f(std::type_identity<std::uint16_t>{});
  if (width == "u32") return f(std::type_identity<std::uint32_t>{});
  if (width == "u64") return f(std::type_identity<std::uint64_t>{});
  if (width == "u128") return f(std::type_identity<Uint128>{});
  // An unknown name records a non-fatal failure and returns an empty string, so the caller's
  // EXPECT_EQ also fails and names the case.
  ADD_FAILURE() << "no width " << width;
  return {};
}

std::string str_to_int_as(std::string_view width, std::string_view text) {
  // decltype(tag)::type recovers the type from the std::type_identity tag, so one lambda serves
  // all ten widths.
  return with_width(width, [&](auto tag) { return outcome(str_to_int<typename decltype(tag)::type>(text)); });
}

// variant_to_int for the signed widths, variant_to_uint for the others.
std::string variant_to_integer_as(std::string_view width, const json::Value& value) {
  return with_width(width, [&](auto tag) {
    using T = typename decltype(tag)::type;
    // The concept picks the function at compile time, so each instantiation names only one of
    // variant_to_int and variant_to_uint.
    if constexpr (SignedFixedInt<T>) {
      return outcome(variant_to_int<T>(value));
    } else {
      return outcome(variant_to_uint<T>(value));
    }
  });
}

// Exactly the ten names with_width accepts, in the same order.
constexpr std::string_view kWidths[] = {"i8", "i16", "i32", "i64", "i128", "u8", "u16", "u32", "u64", "u128"};

// The zero-padded text is longer than any width's digit count yet must still read as 42 in i8, so
// leading zeros may not count toward overflow.
TEST(StrToInt, AcceptsAPlusSignAndLeadingZerosInEveryWidth) {
  for (std::string_view width : kWidths) {
    SCOPED_TRACE(width);
    EXPECT_EQ(str_to_int_as(width, "+7"), "7");
    EXPECT_EQ(str_to_int_as(width, "0000000000000000000000000000000000000000042"), "42");
    EXPECT_EQ(str_to_int_as(width, "0"), "0");
  }
}

// For every width the table holds the minimum or maximum, which must read back unchanged, and the
// first value beyond it, which must fail with the matching overflow message.
TEST(StrToInt, ReadsEachWidthsFullRangeAndNoMore) {
  struct Case {
    std::string_view width;
    std::string_view text;
    std::string_view expected;
  };
  // Expected values that name an overflow cause rather than a result; the loop below expands them
  // into the whole message.
  constexpr std::string_view kLarge = "number too large to fit in target type";
  constexpr std::string_view kSmall = "number too small to fit in target type";
  const Case kCases[] = {
      {"i8", "127", "127"},
      {"i8", "-128", "-128"},
      {"i8", "128", kLarge},
      {"i8", "-129", kSmall},
      {"u8", "255", "255"},
      {"u8", "256", kLarge},
      {"u8", "999", kLarge},
      {"i16", "32767", "32767"},
      {"i16", "-32769", kSmall},
      {"u16", "65536", kLarge},
      {"i32", "-2147483648", "-2147483648"},
      {"i32", "2147483648", kLarge},
      {"u32", "4294967295", "4294967295"},
      {"u32", "4294967296", kLarge},
      {"i64", "-9223372036854775808", "-9223372036854775808"},
      {"i64", "9223372036854775808", kLarge},
      {"u64", "18446744073709551615", "18446744073709551615"},
      {"u64", "18446744073709551616", kLarge},
      {"i128", "-170141183460469231731687303715884105728", "-170141183460469231731687303715884105728"},
      {"i128", "170141183460469231731687303715884105727", "170141183460469231731687303715884105727"},
      {"i128", "170141183460469231731687303715884105728", kLarge},
      {"i128", "-170141183460469231731687303715884105729", kSmall},
      {"u128", "340282366920938463463374607431768211455", "340282366920938463463374607431768211455"},
      {"u128", "340282366920938463463374607431768211456", kLarge},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.width) + " " + std::string(c.text));
    const std::string got = str_to_int_as(c.width, c.text);
    // The full message is "invalid integer: <text> - target type: <width>: <cause>", for example
    // "invalid integer: 128 - target type: i8: number too large to fit in target type".
    if (c.expected == kLarge || c.expected == kSmall) {
      EXPECT_EQ(got, "invalid integer: " + std::string(c.text) + " - target type: " + std::string(c.width) + ": " +
                         std::string(c.expected));
    } else {
      EXPECT_EQ(got, c.expected);
    }
  }
}

// Besides the table, signed widths must accept "-0" as zero, while the unsigned widths refuse any
// minus sign.
TEST(StrToInt, RefusesAnythingButDecimalDigits) {
  struct Case {
    std::string_view width;
    std::string_view text;
    std::string_view message;
  };
  // Only an optional leading sign and decimal digits are accepted: whitespace on either side, a
  // second sign, a hex prefix, separators and exponents all give "invalid digit". For u8 "256x",
  // the value passes 255 at the '6' (25*10+6 = 256), before the 'x' is reached, so overflow is
  // reported instead.
  const Case kCases[] = {
      {"i32", "", "invalid integer:  - target type: i32: cannot parse integer from empty string"},
      {"u32", "", "invalid integer:  - target type: u32: cannot parse integer from empty string"},
      {"i8", "+", "invalid integer: + - target type: i8: invalid digit found in string"},
      {"i8", "-", "invalid integer: - - target type: i8: invalid digit found in string"},
      {"u64", "-0", "invalid integer: -0 - target type: u64: invalid digit found in string"},
      {"u8", "-1", "invalid integer: -1 - target type: u8: invalid digit found in string"},
      {"i32", " 7", "invalid integer:  7 - target type: i32: invalid digit found in string"},
      {"i32", "7 ", "invalid integer: 7  - target type: i32: invalid digit found in string"},
      {"i32", "+-1", "invalid integer: +-1 - target type: i32: invalid digit found in string"},
      {"i32", "-+1", "invalid integer: -+1 - target type: i32: invalid digit found in string"},
      {"i32", "0x10", "invalid integer: 0x10 - target type: i32: invalid digit found in string"},
      {"i32", "1_000", "invalid integer: 1_000 - target type: i32: invalid digit found in string"},
      {"i32", "1e3", "invalid integer: 1e3 - target type: i32: invalid digit found in string"},
      {"u8", "12x", "invalid integer: 12x - target type: u8: invalid digit found in string"},
      {"u8", "99x", "invalid integer: 99x - target type: u8: invalid digit found in string"},
      // At one and the same position a non-digit is reported before the overflow.
      {"u8", "26x", "invalid integer: 26x - target type: u8: invalid digit found in string"},
      {"u8", "256x", "invalid integer: 256x - target type: u8: number too large to fit in target type"},
      {"i8", "-13x", "invalid integer: -13x - target type: i8: invalid digit found in string"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.width) + " '" + std::string(c.text) + "'");
    EXPECT_EQ(str_to_int_as(c.width, c.text), c.message);
  }
  // u64 "-0" fails in the table above, so the sign rule depends on the width and not on the value.
  for (std::string_view width : {"i8", "i16", "i32", "i64", "i128"}) {
    SCOPED_TRACE(width);
    EXPECT_EQ(str_to_int_as(width, "-0"), "0");
  }
}

// Strings beginning with lowercase "0x" are read as hex, and signed widths take the bits as two's
// complement: "0xff" is -1 in i8 and 255 in u8. Any other string goes through the decimal parser,
// so "0XFF" fails as an invalid decimal digit.
TEST(VariantToInteger, ReadsStringsInDecimalOrAfter0xInHex) {
  struct Case {
    std::string_view width;
    std::string_view text;
    std::string expected;
  };
  // 32 hex digits fill 128 bits exactly: -1 for i128, the maximum for u128.
  const std::string f32 = "0x" + std::string(32, 'f');
  // 33 digits with a leading zero still fit, so the hex limit depends on the value and not on the
  // digit count.
  const std::string leading_zero_33 = "0x0" + std::string(32, 'f');
  // A 1 followed by 32 zeros is 2^128, one more than u128 holds, so it must be refused.
  const std::string too_wide_33 = "0x1" + std::string(32, '0');
  const Case kCases[] = {
      {"i8", "0xff", "-1"},
      {"u8", "0xff", "255"},
      {"i8", "0xFF", "-1"},
      {"i8", "0x80", "-128"},
      {"i8", "0x7f", "127"},
      {"i8", "0x+7f", "127"},
      {"u8", "0x+ff", "255"},
      {"i32", "0xffffffff", "-1"},
      {"i32", "0x10", "16"},
      {"i64", "0x8000000000000000", "-9223372036854775808"},
      {"i128", f32, "-1"},
      {"u128", f32, "340282366920938463463374607431768211455"},
      {"u128", leading_zero_33, "340282366920938463463374607431768211455"},
      {"i128", "9223372036854775808", "9223372036854775808"},
      {"i16", "-300", "-300"},
      {"u32", "+42", "42"},
      // The hex errors quote what follows "0x" for signed widths, the whole text for unsigned ones.
      {"i8", "0x100", "invalid hex integer: 100 - target type: i8"},
      {"u8", "0x100", "invalid hex integer: 0x100 - target type: u8"},
      {"i8", "0x", "invalid hex integer:  - target type: i8"},
      {"u8", "0x", "invalid hex integer: 0x - target type: u8"},
      {"i8", "0x-1", "invalid hex integer: -1 - target type: i8"},
      {"u16", "0x-1", "invalid hex integer: 0x-1 - target type: u16"},
      {"i8", "0x+", "invalid hex integer: + - target type: i8"},
      {"u8", "0x-", "invalid hex integer: 0x- - target type: u8"},
      {"i32", "0xfg", "invalid hex integer: fg - target type: i32"},
      {"i32", "0x 1", "invalid hex integer:  1 - target type: i32"},
      {"u128", too_wide_33, "invalid hex integer: " + too_wide_33 + " - target type: u128"},
      {"i8", "0XFF", "invalid integer: 0XFF - target type: i8: invalid digit found in string"},
      {"u8", "12x", "invalid integer: 12x - target type: u8: invalid digit found in string"},
      {"i8", "128", "invalid integer: 128 - target type: i8: number too large to fit in target type"},
      {"u8", "0", "0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.width) + " " + std::string(c.text));
    // json::Value is built from the text, so these cases test the string branch of the variant
    // conversions.
    EXPECT_EQ(variant_to_integer_as(c.width, json::Value(c.text)), c.expected);
  }
}

// Integer numbers convert only when the target can hold them. An out-of-range value of the right
// sign gives "integer out of range". A negative number for an unsigned target, any float such as
// 5.0, a bool, null or an array gives "cannot convert given variant" instead.
TEST(VariantToInteger, ReadsIntegerNumbersWithinTheTargetsRange) {
  struct Case {
    std::string_view width;
    json::Value value;
    std::string expected;
  };
  // 2^63 held as uint64 is refused as incompatible by i64 and even by i128, while 2^63-1 in the
  // same type reads as i64. An unsigned number above the int64 range therefore never reaches a
  // signed width.
  constexpr std::uint64_t kTwoTo63 = std::uint64_t{1} << 63;
  const Case kCases[] = {
      {"i8", -128, "-128"},
      {"i8", 300, "integer out of range: cannot fit 300 in a `i8`: out of range integral type conversion attempted"},
      {"i8", -129, "integer out of range: cannot fit -129 in a `i8`: out of range integral type conversion attempted"},
      {"i32", std::int64_t{-2147483649}, "integer out of range: cannot fit -2147483649 in a `i32`: out of range integral type conversion attempted"},
      {"i64", std::int64_t{INT64_MIN}, "-9223372036854775808"},
      {"i64", std::uint64_t{kTwoTo63 - 1}, "9223372036854775807"},
      {"i128", -5, "-5"},
      {"i64", kTwoTo63, "cannot convert given variant 9223372036854775808 to type \"i64\""},
      {"i128", kTwoTo63, "cannot convert given variant 9223372036854775808 to type \"i128\""},
      {"u8", 255, "255"},
      {"u16", 70000, "integer out of range: cannot fit 70000 in a `u16`: out of range integral type conversion attempted"},
      {"u32", std::uint64_t{4294967296}, "integer out of range: cannot fit 4294967296 in a `u32`: out of range integral type conversion attempted"},
      {"u64", std::uint64_t{UINT64_MAX}, "18446744073709551615"},
      {"u128", std::uint64_t{UINT64_MAX}, "18446744073709551615"},
      {"u8", -1, "cannot convert given variant -1 to type \"u8\""},
      {"i32", 5.0, "cannot convert given variant 5.0 to type \"i32\""},
      {"u32", 1.5, "cannot convert given variant 1.5 to type \"u32\""},
      {"u16", true, "cannot convert given variant true to type \"u16\""},
      {"i8", nullptr, "cannot convert given variant null to type \"i8\""},
      {"u64", json::Array{1, 2}, "cannot convert given variant [1,2] to type \"u64\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.width) + " -> " + c.expected);
    EXPECT_EQ(variant_to_integer_as(c.width, c.value), c.expected);
  }
}

// Integer numbers become doubles, and texts may carry a sign, an exponent, or a point with digits
// on just one side. Text that overflows gives an infinity with its sign, and text that underflows
// gives zero with no error, even with a twenty-digit exponent. The subnormal 4e-320 keeps its
// value, and "inf" and "infinity" are read in any case.
TEST(VariantToFloat, ReadsNumbersAndFloatTexts) {
  struct Case {
    json::Value value;
    double expected;
  };
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const Case kDouble[] = {
      {1.5, 1.5},
      {7, 7.0},
      {-7, -7.0},
      {std::uint64_t{UINT64_MAX}, 18446744073709551615.0},
      {1e39, 1e39},
      {"1.5e3", 1500},
      {"+1.5E-3", 0.0015},
      {"-2", -2},
      {".5", 0.5},
      {"5.", 5},
      {"0.1", 0.1},
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"1e99999999999999999999", kInf},
      {"1e-400", 0},
      {"4e-320", 4e-320},
      {"0.0000000000000000000000000000001e-99999999999999", 0},
      {"inf", kInf},
      {"-Infinity", -kInf},
      {"INF", kInf},
  };
  for (const Case& c : kDouble) {
    SCOPED_TRACE(c.expected);
    auto r = variant_to_float<double>(c.value);
    // gtest evaluates the streamed message only when the assertion fails, so r.error() is read
    // only for a failed result, and the ASSERT stops the loop before *r.
    ASSERT_TRUE(r.ok()) << full_error_message(r.error());
    EXPECT_EQ(*r, c.expected);
  }

  // Underflow keeps its sign: -1e-400 becomes -0.0.
  auto negative_zero = variant_to_float<double>(json::Value("-1e-400"));
  ASSERT_TRUE(negative_zero.ok());
  // -0.0 == 0.0 holds, so the sign needs the separate signbit check.
  EXPECT_EQ(*negative_zero, 0.0);
  EXPECT_TRUE(std::signbit(*negative_zero));
  // NaN never equals itself, so EXPECT_EQ cannot match it, and isnan is used for both precisions;
  // a leading '-' is allowed here too.
  for (const char* nan : {"NaN", "nan", "-nan"}) {
    SCOPED_TRACE(nan);
    EXPECT_TRUE(std::isnan(*variant_to_float<double>(json::Value(nan))));
    EXPECT_TRUE(std::isnan(*variant_to_float<float>(json::Value(nan))));
  }
}

// Double numbers are rounded to the nearest float and accepted while the rounded value stays
// finite. Underflow to zero, as 1e-50 shows, is not refused.
TEST(VariantToFloat, RoundsNumbersToSinglePrecisionWhileTheyStayFinite) {
  struct Case {
    double number;
    float expected;
  };
  const Case kCases[] = {
      {0.1, 0.1f},
      {-2.5, -2.5f},
      {3.4028235e38, std::numeric_limits<float>::max()},
      // Just below the midpoint between the largest float and 2^128.
      {0x1.fffffefffffffp127, std::numeric_limits<float>::max()},
      {1e-50, 0.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.number);
    auto r = variant_to_float<float>(json::Value(c.number));
    ASSERT_TRUE(r.ok()) << full_error_message(r.error());
    EXPECT_EQ(*r, c.expected);
  }
  // 0x1.ffffffp127 lies exactly halfway between the largest float and 2^128, and the tie rounds to
  // the even neighbour 2^128, which is infinite. It is therefore refused as FloatPrecision, and
  // the error keeps the double it was given.
  auto midpoint = variant_to_float<float>(json::Value(0x1.ffffffp127));
  ASSERT_FALSE(midpoint.ok());
  EXPECT_EQ(midpoint.error().kind(), ConversionError::Kind::FloatPrecision);
  EXPECT_EQ(midpoint.error().float_value(), 0x1.ffffffp127);
}

TEST(VariantToFloat, RoundsSinglePrecisionTextsDirectly) {
  struct Case {
    std::string_view text;
    float expected;
  };
  // Unlike numbers above, texts that overflow single precision give infinity instead of an error.
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const Case kCases[] = {
      {"0.1", 0.1f},
      {"3.4028235e38", std::numeric_limits<float>::max()},
      // Texts are never range-checked: too large is infinity, too small zero.
      {"1e39", kInf},
      {"3.4028236e38", kInf},
      {"-1e39", -kInf},
      {"1e-50", 0.0f},
      {"1e-40", 1e-40f},
      // Just below the midpoint of 1+2^-23 and 1+2^-22: going through a double
      // would land on the midpoint and round up to the even neighbour.
      {"1.00000017881393432617187499", std::nextafter(1.0f, 2.0f)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    auto r = variant_to_float<float>(json::Value(c.text));
    ASSERT_TRUE(r.ok()) << full_error_message(r.error());
    EXPECT_EQ(*r, c.expected);
  }
}

// Each case names the precision it uses. A too-large number is refused only for f32, and its
// message prints the double in full decimal digits. Text errors show the text between "invalid
// float: " and the cause. Non-numeric, non-string values are refused with the target named "f32"
// or "f64".
TEST(VariantToFloat, RefusesBadTextsAndNumbersBeyondSinglePrecision) {
  struct Case {
    bool single;
    json::Value value;
    std::string message;
  };
  const Case kCases[] = {
      {true, 1e39, "float out of range, cannot convert to f32: 1000000000000000000000000000000000000000"},
      {true, -3.5e38, "float out of range, cannot convert to f32: -350000000000000000000000000000000000000"},
      {false, "", "invalid float: : cannot parse float from empty string"},
      {true, "", "invalid float: : cannot parse float from empty string"},
      {false, "abc", "invalid float: abc: invalid float literal"},
      {false, " 1", "invalid float:  1: invalid float literal"},
      {false, "1 ", "invalid float: 1 : invalid float literal"},
      {false, "+", "invalid float: +: invalid float literal"},
      {false, "+-1", "invalid float: +-1: invalid float literal"},
      {false, ".", "invalid float: .: invalid float literal"},
      {false, "1e", "invalid float: 1e: invalid float literal"},
      {false, "1e+", "invalid float: 1e+: invalid float literal"},
      {false, "e5", "invalid float: e5: invalid float literal"},
      {false, "1.2.3", "invalid float: 1.2.3: invalid float literal"},
      {false, "0x10", "invalid float: 0x10: invalid float literal"},
      {false, "nan(1)", "invalid float: nan(1): invalid float literal"},
      {false, "infin", "invalid float: infin: invalid float literal"},
      {false, "1,5", "invalid float: 1,5: invalid float literal"},
      {false, true, "cannot convert given variant true to type \"f64\""},
      {true, nullptr, "cannot convert given variant null to type \"f32\""},
      {true, json::Object(), "cannot convert given variant {} to type \"f32\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    // The two branches exist because variant_to_float<float> and variant_to_float<double> return
    // different Result types, so one variable cannot hold both.
    if (c.single) {
      auto r = variant_to_float<float>(c.value);
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(full_error_message(r.error()), c.message);
    } else {
      auto r = variant_to_float<double>(c.value);
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(full_error_message(r.error()), c.message);
    }
  }
}

// A string value yields a view of the value's own characters, with the same data pointer and no
// copy. An object yields a reference to the very object the value holds. Any other kind is
// refused, with the value quoted as JSON text.
TEST(VariantToStrAndObject, BorrowTheirKindAndRefuseOthers) {
  const json::Value text("hello");
  auto view = variant_to_str(text);
  ASSERT_TRUE(view.ok());
  EXPECT_EQ(*view, "hello");
  // Equal pointers show the view borrows from text, so text must outlive view.
  EXPECT_EQ(view->data(), text.as_string()->data());

  json::Object members;
  members.push_back("a", 1);
  const json::Value object(members);
  auto object_view = variant_to_object(object);
  ASSERT_TRUE(object_view.ok());
  // object_view->get() returns the referenced object, whose address must be the one as_object()
  // gives.
  EXPECT_EQ(&object_view->get(), object.as_object());

  EXPECT_EQ(full_error_message(variant_to_str(json::Value(5)).error()), "cannot convert given variant 5 to type \"&str\"");
  EXPECT_EQ(full_error_message(variant_to_str(object).error()),
            "cannot convert given variant {\"a\":1} to type \"&str\"");
  EXPECT_EQ(full_error_message(variant_to_object(text).error()),
            "cannot convert given variant \"hello\" to type \"object\"");
  EXPECT_EQ(full_error_message(variant_to_object(json::Value(json::Array{})).error()),
            "cannot convert given variant [] to type \"object\"");
}

TEST(ConversionError, OwnsWhatItQuotesAndNamesItsFields) {
  // The json::Value is destroyed when the lambda returns, yet the message below still quotes it,
  // so the error keeps its own copy of the value.
  ConversionError error = [] {
    const json::Value value(json::Array{json::Value("x"), json::Value(true)});
    return variant_to_int<std::int32_t>(value).error();
  }();
  EXPECT_EQ(error.kind(), ConversionError::Kind::IncompatibleVariantTypes);
  EXPECT_EQ(error.target(), "i32");
  ASSERT_NE(error.value(), nullptr);
  EXPECT_EQ(full_error_message(error), "cannot convert given variant [\"x\",true] to type \"i32\"");
  // An incompatible-type error has no cause, so full_error_message adds nothing after the quote.
  EXPECT_EQ(error.cause(), nullptr);

  struct Case {
    ConversionError error;
    std::string debug;
  };
  // Each error kind has a debug form listing its fields, and causes are nested under "source".
  // HexInt from a signed width keeps only what follows "0x" as repr and has no source.
  const Case kCases[] = {
      {str_to_int<std::uint8_t>("12x").error(),
       "Int { repr: \"12x\", target: \"u8\", source: ParseIntError { kind: InvalidDigit } }"},
      {variant_to_int<std::int8_t>(json::Value("0x100")).error(), "HexInt { repr: \"100\", target: \"i8\" }"},
      {variant_to_int<std::int8_t>(json::Value(300)).error(),
       "IntPrecision { value: 300, target_type: \"i8\", source: TryFromIntError(()) }"},
      {variant_to_float<double>(json::Value("x")).error(),
       "Float { repr: \"x\", source: ParseFloatError { kind: Invalid } }"},
      {variant_to_float<float>(json::Value(1e39)).error(),
       "FloatPrecision { value: 1000000000000000000000000000000000000000 }"},
      {variant_to_uint<std::uint8_t>(json::Value(true)).error(),
       "IncompatibleVariantTypes { typename: \"u8\", value: Bool(true) }"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.debug);
    EXPECT_EQ(c.error.debug_string(), c.debug);
  }
  // For unsigned widths the hex error keeps the whole text, prefix included, as repr, and it also
  // has no cause.
  const ConversionError hex = variant_to_uint<std::uint8_t>(json::Value("0x1g")).error();
  EXPECT_EQ(hex.kind(), ConversionError::Kind::HexInt);
  EXPECT_EQ(hex.repr(), "0x1g");
  EXPECT_EQ(hex.cause(), nullptr);
}

}  // namespace
}  // namespace pelk
