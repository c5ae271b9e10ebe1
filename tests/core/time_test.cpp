/*
 * Checks the three time types against shared expectations: TimePoint holds signed microseconds
 * since 1970, TimePointSec unsigned 32-bit seconds since 1970, and BlockTimestamp unsigned 32-bit
 * half-second slots counted from 2000-01-01. Table-driven tests run every case through each type
 * under SCOPED_TRACE, so a failure names its input. Refusals are compared through
 * full_error_message, so the whole error chain must match, not just its last part. Round-trip
 * tests pair to_string with from_str and to_bin with from_bin. TextWriter and serialized stand in
 * for a serializer and check that a value emits exactly one text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "pelk/types/time.hpp"

namespace pelk {
namespace {

// The text that every range refusal ends as, whether the parser rejects a calendar field or a type
// rejects a valid date-time it cannot hold.
constexpr std::string_view kOutOfRange = "input is out of range";

// Records the texts a value hands to the generic serialization interface.
struct TextWriter {
  std::vector<std::string> texts;
  // Each call appends, so the vector's size shows how many texts one serialize call emitted.
  void string(std::string_view text) { texts.emplace_back(text); }
};

// The text of a JSON string, or a marker for any other kind.
std::string json_text(const json::Value& v) { return v.is_string() ? std::string(*v.as_string()) : "<not a string>"; }

// Runs value.serialize against a TextWriter and returns its only text; any count other than one
// fails the test.
template <class T>
std::string serialized(const T& value) {
  TextWriter w;
  value.serialize(w);
  EXPECT_EQ(w.texts.size(), 1u);
  // The guard keeps a zero-text failure from calling front() on an empty vector; it yields ""
  // instead.
  return w.texts.empty() ? "" : w.texts.front();
}

// One text read as each of the three types: the expected count, or nothing
// when the type refuses it as out of range.
TEST(TimeParse, ReadsOneTextAsEachType) {
  // micros is expected for every case, since TimePoint accepts all of them; seconds and slot are
  // nullopt where that type must refuse the text as out of range.
  struct Case {
    std::string_view text;
    std::int64_t micros;
    std::optional<std::uint32_t> seconds;
    std::optional<std::uint32_t> slot;
  };
  // Example: 2024-01-02T03:04:05.600 is 1704164645.6 s since 1970; less 946684800 that is
  // 757479845.6 s after 2000, and doubled and rounded down that is slot 1514959691, while
  // TimePointSec drops the fraction. Digits past microseconds are cut, and times before 2000 or
  // 1970 have no slot or second count.
  const Case kCases[] = {
      {"2024-01-02T03:04:05", 1704164645000000, 1704164645, 1514959690},
      {"2024-01-02T03:04", 1704164640000000, 1704164640, 1514959680},
      {"2024-1-2T3:4", 1704164640000000, 1704164640, 1514959680},
      {"2024-01-02T03:04:05.123456789", 1704164645123456, 1704164645, 1514959690},
      {"2024-01-02T03:04:05.600", 1704164645600000, 1704164645, 1514959691},
      // A leap second: TimePointSec keeps the 59th second, the others the next one.
      {"2024-06-30T23:59:60", 1719792000000000, 1719791999, 1546214400},
      {"1970-01-01T00:00:00", 0, 0, std::nullopt},
      {"1969-12-31T23:59:59.999999", -1, std::nullopt, std::nullopt},
      {"2000-01-01T00:00:00", 946684800000000, 946684800, 0},
      {"1999-12-31T23:59:59.9995", 946684799999500, 946684799, std::nullopt},
      {"2000-01-01T00:00:00.499", 946684800499000, 946684800, 0},
      {"2068-01-19T03:14:07.999", 3094168447999000, 3094168447, 4294967295},
      {"2068-01-19T03:14:08", 3094168448000000, 3094168448, std::nullopt},
      {"2106-02-07T06:28:15.999", 4294967295999000, 4294967295, std::nullopt},
      {"2106-02-07T06:28:16", 4294967296000000, std::nullopt, std::nullopt},
      {"+262142-12-31T23:59:59.999999", 8210266876799999999, std::nullopt, std::nullopt},
      {"-262143-01-01T00:00", -8334601228800000000, std::nullopt, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    // TimePoint must accept every text in the table; on failure its own message is printed.
    auto tp = TimePoint::from_str(c.text);
    ASSERT_TRUE(tp.ok()) << tp.error().message();
    EXPECT_EQ(tp->micros(), c.micros);

    auto sec = TimePointSec::from_str(c.text);
    // A missing expected count means this type must refuse the text, and with exactly the range
    // message rather than a syntax error.
    if (c.seconds) {
      ASSERT_TRUE(sec.ok()) << sec.error().message();
      EXPECT_EQ(sec->seconds(), *c.seconds);
    } else {
      ASSERT_FALSE(sec.ok());
      EXPECT_EQ(full_error_message(sec.error()), kOutOfRange);
    }

    auto block = BlockTimestamp::from_str(c.text);
    if (c.slot) {
      ASSERT_TRUE(block.ok()) << block.error().message();
      EXPECT_EQ(block->slot(), *c.slot);
    } else {
      ASSERT_FALSE(block.ok());
      EXPECT_EQ(full_error_message(block.error()), kOutOfRange);
    }
  }
}

// Every type shares the parser, so each fault reads the same for all three.
TEST(TimeParse, RefusedTextsGiveTheParserError) {
  // message is the full text expected from all three types for one refused input.
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  // Impossible calendar fields, such as month 13 or 29 February in a non-leap year, are refused as
  // out of range rather than as bad syntax.
  constexpr Case kCases[] = {
      {"2024-01-02", "premature end of input"},
      {"", "premature end of input"},
      {"2024-01-02T03:04:05Z", "trailing input"},
      {"2024-01-02T03:04:61", "trailing input"},  // the second pattern's error
      {"2024-01-02T03:04:05.", "trailing input"},
      {"hello", "input contains invalid characters"},
      {"2024-01-02t03:04", "input contains invalid characters"},
      {"2024-13-01T00:00", kOutOfRange},
      {"2023-02-29T00:00", kOutOfRange},
      {"+262143-01-01T00:00", kOutOfRange},
  };
  // Each refusal is checked for all three types with the same message, so a type's own range check
  // must not replace the parser's error.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    auto tp = TimePoint::from_str(c.text);
    ASSERT_FALSE(tp.ok());
    EXPECT_EQ(full_error_message(tp.error()), c.message);
    auto sec = TimePointSec::from_str(c.text);
    ASSERT_FALSE(sec.ok());
    EXPECT_EQ(full_error_message(sec.error()), c.message);
    auto block = BlockTimestamp::from_str(c.text);
    ASSERT_FALSE(block.ok());
    EXPECT_EQ(full_error_message(block.error()), c.message);
  }
}

// Printing keeps milliseconds only, cut rather than rounded, and adds no zone; negative counts
// round toward earlier time, so -1001 µs is -1.001 ms, floored to -2 ms and printed as .998.
TEST(TimeText, PrintsMillisecondsTruncatedAndNoZone) {
  struct Case {
    std::string text;
    std::string_view expected;
  };
  // Each case holds text already printed, so one table covers all three types.
  const Case kCases[] = {
      {TimePoint(1704164645123456).to_string(), "2024-01-02T03:04:05.123"},
      {TimePoint(1704164645999999).to_string(), "2024-01-02T03:04:05.999"},
      {TimePoint(0).to_string(), "1970-01-01T00:00:00.000"},
      {TimePoint(-1).to_string(), "1969-12-31T23:59:59.999"},
      {TimePoint(-1000).to_string(), "1969-12-31T23:59:59.999"},
      {TimePoint(-1001).to_string(), "1969-12-31T23:59:59.998"},
      {TimePoint(8210266876799999999).to_string(), "+262142-12-31T23:59:59.999"},
      {TimePointSec(1704164645).to_string(), "2024-01-02T03:04:05.000"},
      {TimePointSec(0).to_string(), "1970-01-01T00:00:00.000"},
      {TimePointSec(4294967295).to_string(), "2106-02-07T06:28:15.000"},
      {BlockTimestamp(0).to_string(), "2000-01-01T00:00:00.000"},
      {BlockTimestamp(1).to_string(), "2000-01-01T00:00:00.500"},
      {BlockTimestamp(1514959691).to_string(), "2024-01-02T03:04:05.500"},
      {BlockTimestamp(4294967295).to_string(), "2068-01-19T03:14:07.500"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.text, c.expected);
  }
}

// A count read from binary may lie beyond the years that text can name; it
// still prints its true proleptic Gregorian date, and that text is refused
// when read back (by the second pattern, which stops short of the seconds).
TEST(TimeText, ExtremeTimePointsPrintTheirTrueDate) {
  // The first two counts are the int64 limits; the last two lie just past the latest and earliest
  // texts that from_str accepts.
  struct Case {
    std::int64_t micros;
    std::string_view text;
  };
  constexpr Case kCases[] = {
      {std::numeric_limits<std::int64_t>::max(), "+294247-01-10T04:00:54.775"},
      {std::numeric_limits<std::int64_t>::min(), "-290308-12-21T19:59:05.224"},
      {8210266876800000000, "+262143-01-01T00:00:00.000"},
      {-8334601228800000001, "-262144-12-31T23:59:59.999"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    // The printed text and the JSON string must agree, and from_str must refuse that same text
    // with trailing input.
    const TimePoint tp(c.micros);
    EXPECT_EQ(tp.to_string(), c.text);
    EXPECT_EQ(json_text(tp.to_json()), c.text);
    auto back = TimePoint::from_str(c.text);
    ASSERT_FALSE(back.ok());
    EXPECT_EQ(full_error_message(back.error()), "trailing input");
  }
  // to_datetime keeps the full sub-second part in nanoseconds, 775807 µs as 775'807'000, while the
  // text is cut to .775.
  const DateTime max = TimePoint(std::numeric_limits<std::int64_t>::max()).to_datetime();
  EXPECT_EQ(max, (DateTime{294247, 1, 10, 4, 0, 54, 775'807'000}));
}

// Every count here is a whole number of milliseconds, since printing drops the rest and a count
// such as 1704164645123456 would not read back as itself; the list includes both ends of the text
// range.
TEST(TimeText, PrintedTextsReadBackAsTheSameValue) {
  const std::int64_t kMicros[] = {0, -1000, 1704164645123000, 8210266876799999000, -8334601228800000000};
  for (std::int64_t micros : kMicros) {
    SCOPED_TRACE(micros);
    EXPECT_EQ(TimePoint::from_str(TimePoint(micros).to_string()).value(), TimePoint(micros));
  }
  // Both 32-bit types are checked over the same counts; a BlockTimestamp slot prints as exactly
  // .000 or .500, so every slot reads back.
  const std::uint32_t kValues[] = {0, 1, 1704164645, 4294967295};
  for (std::uint32_t v : kValues) {
    SCOPED_TRACE(v);
    EXPECT_EQ(TimePointSec::from_str(TimePointSec(v).to_string()).value(), TimePointSec(v));
    EXPECT_EQ(BlockTimestamp::from_str(BlockTimestamp(v).to_string()).value(), BlockTimestamp(v));
  }
}

// DateTime's last field is the sub-second part in nanoseconds, so -1 µs shows as 999'999'000.
TEST(TimeDateTime, CalendarFieldsOfEachType) {
  EXPECT_EQ(TimePoint(1704067200123000).to_datetime(), (DateTime{2024, 1, 1, 0, 0, 0, 123'000'000}));
  EXPECT_EQ(TimePoint(-1).to_datetime(), (DateTime{1969, 12, 31, 23, 59, 59, 999'999'000}));
  EXPECT_EQ(TimePointSec(4294967295).to_datetime(), (DateTime{2106, 2, 7, 6, 28, 15, 0}));
  EXPECT_EQ(BlockTimestamp(1).to_datetime(), (DateTime{2000, 1, 1, 0, 0, 0, 500'000'000}));
}

// micros is nullopt where from_calendar must refuse; message is then the expected full error,
// naming the fields as given with no zero padding.
TEST(TimePointFromCalendar, BuildsOrNamesTheBadFields) {
  struct Case {
    std::int32_t year;
    std::uint32_t month, day, hour, minute, second, milli;
    std::optional<std::int64_t> micros;
    std::string_view message;
  };
  const Case kCases[] = {
      {2024, 1, 2, 3, 4, 5, 123, 1704164645123000, ""},
      {1969, 12, 31, 23, 59, 59, 999, -1000, ""},
      // A millisecond of 1000 or more is a leap second, allowed only at second 59.
      {2024, 1, 1, 0, 0, 59, 1500, 1704067260500000, ""},
      {2024, 1, 1, 0, 0, 59, 1999, 1704067260999000, ""},
      {-262143, 1, 1, 0, 0, 0, 0, -8334601228800000000, ""},
      {262142, 12, 31, 23, 59, 59, 999, 8210266876799999000, ""},
      {2024, 1, 1, 0, 0, 58, 1500, std::nullopt, "Invalid hour:minute:second.milli: 0:0:58.1500"},
      {2024, 1, 1, 0, 0, 59, 2000, std::nullopt, "Invalid hour:minute:second.milli: 0:0:59.2000"},
      {2024, 1, 1, 0, 0, 0, 1000, std::nullopt, "Invalid hour:minute:second.milli: 0:0:0.1000"},
      {2024, 1, 1, 24, 0, 0, 0, std::nullopt, "Invalid hour:minute:second.milli: 24:0:0.0"},
      {2024, 1, 1, 0, 60, 0, 0, std::nullopt, "Invalid hour:minute:second.milli: 0:60:0.0"},
      {2024, 1, 1, 0, 0, 60, 0, std::nullopt, "Invalid hour:minute:second.milli: 0:0:60.0"},
      {2023, 2, 29, 0, 0, 0, 0, std::nullopt, "Invalid year-month-day: 2023-2-29"},
      {2024, 13, 1, 0, 0, 0, 0, std::nullopt, "Invalid year-month-day: 2024-13-1"},
      {2024, 1, 0, 0, 0, 0, 0, std::nullopt, "Invalid year-month-day: 2024-1-0"},
      {-262144, 12, 31, 0, 0, 0, 0, std::nullopt, "Invalid year-month-day: -262144-12-31"},
      {262143, 1, 1, 0, 0, 0, 0, std::nullopt, "Invalid year-month-day: 262143-1-1"},
      // The date is checked first.
      {2024, 2, 30, 99, 0, 0, 0, std::nullopt, "Invalid year-month-day: 2024-2-30"},
  };
  // The date is checked before the time, so one bad field of each is reported by its date.
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute
                                    << ":" << c.second << "." << c.milli);
    auto tp = TimePoint::from_calendar(c.year, c.month, c.day, c.hour, c.minute, c.second, c.milli);
    if (c.micros) {
      ASSERT_TRUE(tp.ok()) << tp.error().message();
      EXPECT_EQ(tp->micros(), *c.micros);
    } else {
      ASSERT_FALSE(tp.ok());
      EXPECT_EQ(full_error_message(tp.error()), c.message);
    }
  }
  // The leap second 00:00:59.1500 is 60.5 s after midnight, so it prints as the next minute.
  EXPECT_EQ(TimePoint::from_calendar(2024, 1, 1, 0, 0, 59, 1500)->to_string(), "2024-01-01T00:01:00.500");
}

// TimePointSec::from_calendar takes no milliseconds; a valid date-time outside 1970 to
// 2106-02-07T06:28:15 is refused with a message naming it.
TEST(TimePointSecFromCalendar, BuildsOrNamesTheBadFields) {
  struct Case {
    std::int32_t year;
    std::uint32_t month, day, hour, minute, second;
    std::optional<std::uint32_t> seconds;
    std::string_view message;
  };
  const Case kCases[] = {
      {2024, 1, 2, 3, 4, 5, 1704164645, ""},
      {1970, 1, 1, 0, 0, 0, 0, ""},
      {2106, 2, 7, 6, 28, 15, 4294967295, ""},
      {2023, 2, 29, 0, 0, 0, std::nullopt, "Invalid year-month-day: 2023-2-29"},
      {2024, 2, 29, 24, 0, 0, std::nullopt, "Invalid hour:minute:second: 24:0:0"},
      {2024, 2, 29, 0, 0, 60, std::nullopt, "Invalid hour:minute:second: 0:0:60"},
      // Valid date-times that a 32-bit count of seconds cannot hold.
      {1969, 12, 31, 23, 59, 59, std::nullopt, "Time point out of range for TimePointSec: 1969-12-31 23:59:59"},
      {2106, 2, 7, 6, 28, 16, std::nullopt, "Time point out of range for TimePointSec: 2106-2-7 6:28:16"},
      {-262143, 1, 1, 0, 0, 0, std::nullopt, "Time point out of range for TimePointSec: -262143-1-1 0:0:0"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute
                                    << ":" << c.second);
    auto sec = TimePointSec::from_calendar(c.year, c.month, c.day, c.hour, c.minute, c.second);
    if (c.seconds) {
      ASSERT_TRUE(sec.ok()) << sec.error().message();
      EXPECT_EQ(sec->seconds(), *c.seconds);
    } else {
      ASSERT_FALSE(sec.ok());
      EXPECT_EQ(full_error_message(sec.error()), c.message);
    }
  }
}

// Writes the value, compares its hex, reads it back and requires the stream fully consumed, so the
// reader takes exactly the width the writer wrote.
template <class T>
void expect_binary(const T& value, std::string_view hex) {
  Bytes out;
  value.to_bin(out);
  EXPECT_EQ(out.to_hex(), hex);
  ByteStream in(out.view());
  auto back = T::from_bin(in);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, value);
  EXPECT_EQ(in.remaining(), 0u);
}

// Example: 1704164645 is 0x65937D25, written low byte first as 257d9365; TimePoint(-2) shows the
// two's complement form and int64 min only its top bit.
TEST(TimeBinary, FixedWidthLittleEndianAndAnyValueReads) {
  expect_binary(TimePoint(1), "0100000000000000");
  expect_binary(TimePoint(-2), "feffffffffffffff");
  expect_binary(TimePoint(1704067200123000), "78002310d70d0600");
  expect_binary(TimePoint(std::numeric_limits<std::int64_t>::min()), "0000000000000080");
  expect_binary(TimePointSec(1704164645), "257d9365");
  expect_binary(TimePointSec(4294967295), "ffffffff");
  expect_binary(BlockTimestamp(1514959691), "4b734c5a");

  // Three bytes are short of both widths; the message names the width each type tried to read, 4
  // or 8, and the 3 available.
  const std::uint8_t three[] = {1, 2, 3};
  const std::string ended = "stream error: stream ended, tried to read 4 byte(s) but only 3 available";
  ByteStream a(three);
  EXPECT_EQ(full_error_message(TimePointSec::from_bin(a).error()), ended);
  ByteStream b(three);
  EXPECT_EQ(full_error_message(BlockTimestamp::from_bin(b).error()), ended);
  ByteStream c(three);
  EXPECT_EQ(full_error_message(TimePoint::from_bin(c).error()),
            "stream error: stream ended, tried to read 8 byte(s) but only 3 available");
}

// The JSON value and the serialized text both equal to_string's output, cut to milliseconds.
TEST(TimeJson, JsonAndSerializedFormsAreTheText) {
  EXPECT_EQ(json_text(TimePoint(1704164645123456).to_json()), "2024-01-02T03:04:05.123");
  EXPECT_EQ(json_text(TimePointSec(1704164645).to_json()), "2024-01-02T03:04:05.000");
  EXPECT_EQ(json_text(BlockTimestamp(1).to_json()), "2000-01-01T00:00:00.500");
  EXPECT_EQ(serialized(TimePoint(1704164645123456)), "2024-01-02T03:04:05.123");
  EXPECT_EQ(serialized(TimePointSec(1704164645)), "2024-01-02T03:04:05.000");
  EXPECT_EQ(serialized(BlockTimestamp(1)), "2000-01-01T00:00:00.500");
}

// The debug form shows the raw count, not a date.
TEST(TimePointSec, DebugFormShowsTheCount) {
  EXPECT_EQ(TimePointSec(1704164645).debug_string(), "TimePointSec(1704164645)");
}

}  // namespace
}  // namespace pelk
