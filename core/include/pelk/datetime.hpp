#pragma once
// The calendar date-time in UTC (proleptic Gregorian, no zones), its
// strftime-style parser and printer, and the parser's error.
//
// Formats know these items: %Y (year), %m, %d, %H, %M, %S (month, day, hour,
// minute, second), %.f (a point and the fraction of the second) and %.3f (a
// point and three digits of milliseconds); every other character is a literal.

#include <cstdint>
#include <string>
#include <string_view>

#include "pelk/error.hpp"
#include "pelk/result.hpp"

namespace pelk {

class DateTimeParseError final : public Error {
 public:
  enum class Kind { OutOfRange, Impossible, NotEnough, Invalid, TooShort, TooLong, BadFormat };

  constexpr explicit DateTimeParseError(Kind kind) : kind_(kind) {}
  static constexpr DateTimeParseError out_of_range() { return DateTimeParseError(Kind::OutOfRange); }

  Kind kind() const { return kind_; }
  std::string message() const override;

  friend bool operator==(const DateTimeParseError& a, const DateTimeParseError& b) { return a.kind_ == b.kind_; }

 private:
  Kind kind_;
};

// The years the parser accepts.
inline constexpr std::int32_t kMinYear = -262143;
inline constexpr std::int32_t kMaxYear = 262142;

constexpr bool is_leap_year(std::int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Days in the month (1 to 12) of the year.
std::uint32_t days_in_month(std::int64_t year, std::uint32_t month);

// Whether the date exists within the years kMinYear to kMaxYear.
bool is_valid_date(std::int32_t year, std::uint32_t month, std::uint32_t day);

// Days from 1970-01-01 to the date, which must exist; exact for any year
// that fits 32 bits.
std::int64_t days_from_civil(std::int64_t year, std::uint32_t month, std::uint32_t day);

struct CivilDate {
  std::int64_t year;
  std::uint32_t month;
  std::uint32_t day;
};

// The date `days` after 1970-01-01; exact for |days| up to 2^60.
CivilDate civil_from_days(std::int64_t days);

// A date and a time of day. A leap second is kept as second 59 with a
// nanosecond of 1,000,000,000 or more.
struct DateTime {
  std::int32_t year = 1970;
  std::uint32_t month = 1;
  std::uint32_t day = 1;
  std::uint32_t hour = 0;
  std::uint32_t minute = 0;
  std::uint32_t second = 0;
  std::uint32_t nanosecond = 0;

  // The date-time `seconds` after 1970-01-01T00:00:00 plus `nanosecond`
  // (below 10^9). Any 64-bit count of microseconds, as whole seconds, fits:
  // its years stay within 32 bits.
  static DateTime from_timestamp(std::int64_t seconds, std::uint32_t nanosecond);
  // The date-time `micros` microseconds after 1970-01-01T00:00:00; any
  // 64-bit count.
  static DateTime from_timestamp_micros(std::int64_t micros);

  // Whole seconds since 1970-01-01T00:00:00; a leap second's extra
  // nanoseconds are not counted.
  std::int64_t timestamp() const;
  // Microseconds since 1970-01-01T00:00:00, the leap second's included. The
  // date-time must lie within the 64-bit range (it does for years kMinYear to
  // kMaxYear, and for any from_timestamp_micros result).
  std::int64_t timestamp_micros() const;

  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// Reads the whole text with the format. Numeric items may be preceded by
// white space; the year takes one to four digits, or a sign and any number
// of digits; the other numbers one or two digits; %.f is optional.
Result<DateTime, DateTimeParseError> parse_datetime(std::string_view text, std::string_view format);

// Appends the date-time printed with the format. The year has at least four
// digits and a sign when it lies outside 0 to 9999. The format must hold
// known items only.
void format_datetime(std::string& out, const DateTime& dt, std::string_view format);

}  // namespace pelk
