/*
 * Checks date-time parsing, printing, calendar day arithmetic and microsecond conversion by
 * running tables of cases through the library functions. Parse cases compare either every field of
 * the result or, for failures, the exact text that full_error_message produces, so any change to a
 * message's wording fails the test. Printing cases fix how years are signed and padded and how
 * many fraction digits appear. Calendar cases pin day numbers counted from 1970-01-01 as day 0 and
 * walk every day of several 800-year stretches.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "pelk/datetime.hpp"

namespace pelk {
namespace {

// Parsing with this accepts no fraction or any number of fraction digits. When printing, the
// fraction is dropped if nano is zero; otherwise three, six or nine digits are shown, as the print
// cases below require (120'000'000 gives .120 and 1'000 gives .000001).
constexpr std::string_view kFull = "%Y-%m-%dT%H:%M:%S%.f";
// There is no seconds item, so parsed second and nano are zero, and any seconds in the text count
// as trailing input.
constexpr std::string_view kShort = "%Y-%m-%dT%H:%M";
// Always prints exactly three fraction digits and truncates rather than rounds, so 999'999'999 ns
// prints as .999.
constexpr std::string_view kPrint = "%Y-%m-%dT%H:%M:%S%.3f";

// The arguments follow the member order of the DateTime aggregate. nano may be 1'000'000'000 or
// more, which marks a leap second.
DateTime make(std::int32_t year, std::uint32_t month, std::uint32_t day, std::uint32_t hour, std::uint32_t minute,
              std::uint32_t second, std::uint32_t nano) {
  return {year, month, day, hour, minute, second, nano};
}

std::string print(const DateTime& dt, std::string_view format) {
  std::string out;
  format_datetime(out, dt, format);
  return out;
}

// Digit counts are loose: one-digit fields are read, and an unsigned year of 24 stays year 24 with
// no century added. A fraction shorter than nine digits is scaled to nanoseconds, so .5 becomes 5
// × 10^8 = 500'000'000.
TEST(DateTimeParse, ReadsTheFieldsOfEachPattern) {
  struct Case {
    std::string_view text;
    std::string_view format;
    DateTime expected;
  };
  const Case kCases[] = {
      {"2024-01-02T03:04:05", kFull, make(2024, 1, 2, 3, 4, 5, 0)},
      {"2024-01-02T03:04", kShort, make(2024, 1, 2, 3, 4, 0, 0)},
      {"2024-1-2T3:4:5", kFull, make(2024, 1, 2, 3, 4, 5, 0)},
      {"24-01-02T03:04", kShort, make(24, 1, 2, 3, 4, 0, 0)},
      {"0000-01-01T00:00", kShort, make(0, 1, 1, 0, 0, 0, 0)},
      // Fractions: fewer than nine digits are scaled, more are skipped.
      {"2024-01-02T03:04:05.5", kFull, make(2024, 1, 2, 3, 4, 5, 500'000'000)},
      {"2024-01-02T03:04:05.000001", kFull, make(2024, 1, 2, 3, 4, 5, 1'000)},
      {"2024-01-02T03:04:05.123456789987", kFull, make(2024, 1, 2, 3, 4, 5, 123'456'789)},
      // A second of 60 is second 59 plus a whole second of fraction.
      {"2024-06-30T23:59:60", kFull, make(2024, 6, 30, 23, 59, 59, 1'000'000'000)},
      {"2024-06-30T23:59:60.25", kFull, make(2024, 6, 30, 23, 59, 59, 1'250'000'000)},
      // A sign allows any number of year digits.
      {"+10000-01-01T00:00", kShort, make(10000, 1, 1, 0, 0, 0, 0)},
      {"-1-12-31T23:59", kShort, make(-1, 12, 31, 23, 59, 0, 0)},
      {"+0002024-01-01T00:00", kShort, make(2024, 1, 1, 0, 0, 0, 0)},
      {"-262143-01-01T00:00", kShort, make(-262143, 1, 1, 0, 0, 0, 0)},
      {"+262142-12-31T23:59", kShort, make(262142, 12, 31, 23, 59, 0, 0)},
      // White space (Unicode's) may precede each number.
      {" 2024-\t01-\n02T 03:\r04", kShort, make(2024, 1, 2, 3, 4, 0, 0)},
      {"\xc2\xa0" "2024-01-02T\xe3\x80\x80" "03:\xe2\x80\xaf" "04", kShort, make(2024, 1, 2, 3, 4, 0, 0)},
      {" -5-01-01T00:00", kShort, make(-5, 1, 1, 0, 0, 0, 0)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    auto dt = parse_datetime(c.text, c.format);
    // An ASSERT failure ends the whole test, so the cases after the first failing one go
    // unchecked; the parser's message is printed to show why it failed.
    ASSERT_TRUE(dt.ok()) << dt.error().message();
    EXPECT_EQ(*dt, c.expected);
  }
}

// Each text must fail, and its full chained message must match exactly. The order of checks is
// fixed: a field out of range is reported at once even when later text is also bad, a complete
// date is validated before missing fields are reported, and format items are consumed left to
// right, so a literal mismatch is reported before a bad item further on.
TEST(DateTimeParse, ReportsTheFirstFault) {
  struct Case {
    std::string_view text;
    std::string_view format;
    std::string_view message;
  };
  constexpr std::string_view kOutOfRange = "input is out of range";
  constexpr std::string_view kImpossible = "no possible date and time matching input";
  constexpr std::string_view kNotEnough = "input is not enough for unique date and time";
  constexpr std::string_view kInvalid = "input contains invalid characters";
  constexpr std::string_view kTooShort = "premature end of input";
  constexpr std::string_view kTooLong = "trailing input";
  constexpr std::string_view kBadFormat = "bad or unsupported format string";
  const Case kCases[] = {
      {"2024-13-01T00:00", kShort, kOutOfRange},
      {"2024-00-01T00:00", kShort, kOutOfRange},
      {"2024-01-32T00:00", kShort, kOutOfRange},
      {"2024-02-30T00:00", kShort, kOutOfRange},  // day exists in no February
      {"2023-02-29T00:00", kShort, kOutOfRange},
      {"2024-01-01T24:00", kShort, kOutOfRange},
      {"2024-01-01T00:60", kShort, kOutOfRange},
      {"2024-01-01T00:00:61", kFull, kOutOfRange},
      {"+262143-01-01T00:00", kShort, kOutOfRange},
      {"-262144-12-31T23:59", kShort, kOutOfRange},
      {"+2147483648-01-01T00:00", kShort, kOutOfRange},             // beyond 32 bits
      {"+99999999999999999999-01-01T00:00", kShort, kOutOfRange},  // beyond 64 bits
      {"2024-13-01Tx", kShort, kOutOfRange},  // a field out of range stops the parse
      {"2024-2025-01-01T00:00", "%Y-%Y-%m-%dT%H:%M", kImpossible},
      {"2024-01", "%Y-%m", kNotEnough},
      {"2024-01-02", "%Y-%m-%d", kNotEnough},
      {"2024-01-02T03:04.5", "%Y-%m-%dT%H:%M%.f", kNotEnough},  // a fraction needs the second
      {"2024-02-30", "%Y-%m-%d", kOutOfRange},                  // the date is judged before the time
      {"hello", kFull, kInvalid},
      {"2024-01-02t03:04", kShort, kInvalid},
      {"2024-01-02 T03:04", kShort, kInvalid},  // white space only before numbers
      {"12345-01-01T00:00", kShort, kInvalid},  // four digits without a sign
      {"+ 5-01-01T00:00", kShort, kInvalid},
      {"2024-01-02T03:04:05.x", kFull, kInvalid},
      {"2024-01-02T03:04:05 .5", kFull, kTooLong},
      {"", kFull, kTooShort},
      {"   ", kFull, kTooShort},
      {"-", kShort, kTooShort},
      {"2024-01-02", kFull, kTooShort},
      {"2024-01-02T03:04:05.", kFull, kTooShort},
      {"2024-01-02T03:04:05Z", kFull, kTooLong},
      {"2024-01-02T03:04:05", kShort, kTooLong},
      {"x", "%Q", kBadFormat},
      {"2024", "%Y%", kBadFormat},
      {"x", "a%Q", kInvalid},  // the text fails before the bad item is reached
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.format));
    auto dt = parse_datetime(c.text, c.format);
    ASSERT_FALSE(dt.ok());
    EXPECT_EQ(full_error_message(dt.error()), c.message);
  }
}

// Years 0 to 9999 print as four zero-padded digits with no sign. Larger years get '+', and
// negative years get '-' with at least four digits, so -1 prints as -0001. A nano of 1'500'000'000
// prints as second 59 + 1 = 60 with fraction .500.
TEST(DateTimeFormat, PrintsYearsSignsAndFractions) {
  struct Case {
    DateTime dt;
    std::string_view format;
    std::string_view text;
  };
  const Case kCases[] = {
      {make(2024, 1, 2, 3, 4, 5, 0), kPrint, "2024-01-02T03:04:05.000"},
      {make(2024, 1, 2, 3, 4, 5, 999'999'999), kPrint, "2024-01-02T03:04:05.999"},  // truncated
      {make(0, 1, 1, 0, 0, 0, 0), kPrint, "0000-01-01T00:00:00.000"},
      {make(9999, 12, 31, 23, 59, 59, 0), kPrint, "9999-12-31T23:59:59.000"},
      {make(10000, 1, 1, 0, 0, 0, 0), kPrint, "+10000-01-01T00:00:00.000"},
      {make(-1, 1, 1, 0, 0, 0, 0), kPrint, "-0001-01-01T00:00:00.000"},
      {make(-262143, 1, 1, 0, 0, 0, 0), kPrint, "-262143-01-01T00:00:00.000"},
      {make(2024, 6, 30, 23, 59, 59, 1'500'000'000), kPrint, "2024-06-30T23:59:60.500"},
      {make(2024, 1, 2, 3, 4, 5, 0), kFull, "2024-01-02T03:04:05"},
      {make(2024, 1, 2, 3, 4, 5, 120'000'000), kFull, "2024-01-02T03:04:05.120"},
      {make(2024, 1, 2, 3, 4, 5, 1'000), kFull, "2024-01-02T03:04:05.000001"},
      {make(2024, 1, 2, 3, 4, 5, 1), kFull, "2024-01-02T03:04:05.000000001"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(print(c.dt, c.format), c.text);
  }
}

// Each nano here is a whole number of milliseconds, so the three printed digits lose nothing. The
// values cover a leap day, a '-' year and a '+' year, and kFull must read all of them back.
TEST(DateTimeFormat, PrintedTextsParseBack) {
  const DateTime kValues[] = {
      make(2024, 2, 29, 12, 30, 45, 123'000'000),
      make(-4713, 11, 24, 0, 0, 0, 0),
      make(262142, 12, 31, 23, 59, 59, 999'000'000),
  };
  for (const DateTime& dt : kValues) {
    const std::string text = print(dt, kPrint);
    SCOPED_TRACE(text);
    auto back = parse_datetime(text, kFull);
    ASSERT_TRUE(back.ok()) << back.error().message();
    EXPECT_EQ(*back, dt);
  }
}

// days_from_civil counts days with 1970-01-01 as day 0, and civil_from_days inverts it. For
// 2000-01-01: 30 × 365 = 10950, plus the seven leap days of 1972 through 1996, gives 10957.
TEST(Calendar, AnchorsAndInverse) {
  struct Case {
    std::int64_t year;
    std::uint32_t month, day;
    std::int64_t days;
  };
  constexpr Case kCases[] = {
      {1970, 1, 1, 0},           {2000, 1, 1, 10957},          {2024, 2, 29, 19782},
      {0, 3, 1, -719468},        {-1, 12, 31, -719529},        {10000, 1, 1, 2932897},
      {-262143, 1, 1, -96465292}, {262142, 12, 31, 95026236},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.days);
    EXPECT_EQ(days_from_civil(c.year, c.month, c.day), c.days);
    const CivilDate date = civil_from_days(c.days);
    EXPECT_EQ(date.year, c.year);
    EXPECT_EQ(date.month, c.month);
    EXPECT_EQ(date.day, c.day);
  }
}

// Walks day by day through whole 400-year cycles around 1970 and at both
// ends of the parser's years, checking each date against the one before.
TEST(Calendar, ConsecutiveDaysFollowTheGregorianRules) {
  // A 400-year cycle has 400 × 365 + 97 = 146097 days, so each walk covers 800 years from a
  // January 1. Starting at 1600, it crosses the non-leap years 1700, 1800 and 1900 and the leap
  // year 2000; starting at -400, it crosses year 0.
  const std::int64_t kStarts[] = {days_from_civil(1600, 1, 1), days_from_civil(-400, 1, 1),
                                  days_from_civil(kMinYear, 1, 1), days_from_civil(kMaxYear - 399, 1, 1)};
  for (std::int64_t start : kStarts) {
    SCOPED_TRACE(start);
    CivilDate expected = civil_from_days(start);
    for (std::int64_t n = start; n < start + 146097 * 2; ++n) {
      const CivilDate got = civil_from_days(n);
      ASSERT_EQ(got.year, expected.year) << n;
      ASSERT_EQ(got.month, expected.month) << n;
      ASSERT_EQ(got.day, expected.day) << n;
      // The inverse is checked on every day as well, so a fault in either direction stops the walk
      // at the first bad day number, which is printed with the failure.
      ASSERT_EQ(days_from_civil(got.year, got.month, got.day), n);
      // The month length comes from days_in_month, so its leap rule is the one that
      // civil_from_days is held to.
      if (++expected.day > days_in_month(expected.year, expected.month)) {
        expected.day = 1;
        if (++expected.month > 12) {
          expected.month = 1;
          ++expected.year;
        }
      }
    }
  }
}

// Years are proleptic Gregorian and include a year 0: a year is leap if it divides by 4, except
// for centuries that do not divide by 400, so 0 and -4 are leap years and -1 is not. Years outside
// kMinYear to kMaxYear are invalid for any month and day.
TEST(Calendar, LeapYearsAndValidDates) {
  EXPECT_TRUE(is_leap_year(2024));
  EXPECT_TRUE(is_leap_year(2000));
  EXPECT_TRUE(is_leap_year(0));
  EXPECT_TRUE(is_leap_year(-4));
  EXPECT_FALSE(is_leap_year(1900));
  EXPECT_FALSE(is_leap_year(-1));
  EXPECT_TRUE(is_valid_date(2024, 2, 29));
  EXPECT_FALSE(is_valid_date(2023, 2, 29));
  EXPECT_FALSE(is_valid_date(2024, 4, 31));
  EXPECT_FALSE(is_valid_date(2024, 0, 1));
  EXPECT_FALSE(is_valid_date(2024, 13, 1));
  EXPECT_FALSE(is_valid_date(2024, 1, 0));
  EXPECT_TRUE(is_valid_date(kMinYear, 1, 1));
  EXPECT_TRUE(is_valid_date(kMaxYear, 12, 31));
  EXPECT_FALSE(is_valid_date(kMinYear - 1, 12, 31));
  EXPECT_FALSE(is_valid_date(kMaxYear + 1, 1, 1));
}

// Negative counts round down to the earlier second rather than toward zero: -1 µs gives
// 1969-12-31T23:59:59 with 999'999 µs left over, stored as 999'999'000 ns. Both int64 extremes
// convert and come back unchanged.
TEST(DateTime, SplitsAnyMicrosecondCount) {
  struct Case {
    std::int64_t micros;
    DateTime expected;
  };
  const Case kCases[] = {
      {0, make(1970, 1, 1, 0, 0, 0, 0)},
      {-1, make(1969, 12, 31, 23, 59, 59, 999'999'000)},
      {1704164645123456, make(2024, 1, 2, 3, 4, 5, 123'456'000)},
      {std::numeric_limits<std::int64_t>::max(), make(294247, 1, 10, 4, 0, 54, 775'807'000)},
      {std::numeric_limits<std::int64_t>::min(), make(-290308, 12, 21, 19, 59, 5, 224'192'000)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.micros);
    const DateTime dt = DateTime::from_timestamp_micros(c.micros);
    EXPECT_EQ(dt, c.expected);
    EXPECT_EQ(dt.timestamp_micros(), c.micros);
  }
}

}  // namespace
}  // namespace pelk
