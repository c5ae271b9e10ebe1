/*
 * Builds three time types from calendar fields, text or little-endian binary, and prints them all
 * with one fixed format. TimePoint holds signed microseconds since the Unix epoch, TimePointSec
 * unsigned 32-bit seconds, and BlockTimestamp a 32-bit count of kSlotMillis slots after
 * kEpochMillis. All text reading goes through parse_text, and each conversion that narrows to 32
 * bits range-checks first and fails instead of truncating.
 */
#include "pelk/types/time.hpp"

#include <limits>

namespace pelk {
namespace {

constexpr std::string_view kPrintFormat = "%Y-%m-%dT%H:%M:%S%.3f";
constexpr std::string_view kParseFormat = "%Y-%m-%dT%H:%M:%S%.f";
constexpr std::string_view kShortParseFormat = "%Y-%m-%dT%H:%M";

// The full pattern first, then the one without seconds; when both fail, the
// second one's error.
Result<DateTime, DateTimeParseError> parse_text(std::string_view text) {
  auto full = parse_datetime(text, kParseFormat);
  if (full.ok()) return full;
  return parse_datetime(text, kShortParseFormat);
}

std::string print(const DateTime& dt) {
  std::string out;
  format_datetime(out, dt, kPrintFormat);
  return out;
}

std::string decimal(std::int64_t n) { return std::to_string(n); }

}  // namespace

std::string InvalidTimePoint::message() const {
  const std::string ymd = decimal(year_) + "-" + decimal(month_) + "-" + decimal(day_);
  const std::string hms = decimal(hour_) + ":" + decimal(min_) + ":" + decimal(sec_);
  switch (kind_) {
    case Kind::Ymd: return "Invalid year-month-day: " + ymd;
    case Kind::Hms: return "Invalid hour:minute:second: " + hms;
    case Kind::HmsMilli: return "Invalid hour:minute:second.milli: " + hms + "." + decimal(milli_);
    case Kind::OutOfRange: return "Time point out of range for TimePointSec: " + ymd + " " + hms;
  }
  // Reached only when kind_ holds a value outside the four enumerators.
  return {};
}

// ---- TimePoint --------------------------------------------------------------

Result<TimePoint, InvalidTimePoint> TimePoint::from_calendar(std::int32_t year, std::uint32_t month,
                                                             std::uint32_t day, std::uint32_t hour,
                                                             std::uint32_t minute, std::uint32_t second,
                                                             std::uint32_t milli) {
  if (!is_valid_date(year, month, day)) return fail(InvalidTimePoint::ymd(year, month, day));
  // A millisecond of 1000–1999 is taken only in second 59: 23:59:59 with milli 1500 passes,
  // 23:58:30 with milli 1500 fails.
  const bool leap_milli = second == 59 && milli < 2000;
  if (hour > 23 || minute > 59 || second > 59 || (milli > 999 && !leap_milli)) {
    return fail(InvalidTimePoint::hms_milli(hour, minute, second, milli));
  }
  // With milli at most 1999, the nanosecond product stays below 2'000'000'000 and so fits 32
  // unsigned bits.
  const DateTime dt{year, month, day, hour, minute, second, milli * 1'000'000};
  return TimePoint(dt.timestamp_micros());
}

Result<TimePoint, DateTimeParseError> TimePoint::from_str(std::string_view text) {
  // A parse failure is returned unchanged; a full parse keeps its microsecond precision.
  PELK_TRY(const DateTime dt, parse_text(text));
  return TimePoint(dt.timestamp_micros());
}

DateTime TimePoint::to_datetime() const { return DateTime::from_timestamp_micros(micros_); }

std::string TimePoint::to_string() const { return print(to_datetime()); }

Result<TimePoint, SerializeError> TimePoint::from_bin(ByteStream& stream) {
  // Any 64-bit count is accepted with no calendar check, so a decoded value may lie outside what
  // DateTime can print.
  PELK_TRY(const std::int64_t micros, stream.read_le<std::int64_t>());
  return TimePoint(micros);
}

// ---- TimePointSec -----------------------------------------------------------

Result<TimePointSec, InvalidTimePoint> TimePointSec::from_calendar(std::int32_t year, std::uint32_t month,
                                                                   std::uint32_t day, std::uint32_t hour,
                                                                   std::uint32_t minute, std::uint32_t second) {
  if (!is_valid_date(year, month, day)) return fail(InvalidTimePoint::ymd(year, month, day));
  if (hour > 23 || minute > 59 || second > 59) return fail(InvalidTimePoint::hms(hour, minute, second));
  const DateTime dt{year, month, day, hour, minute, second, 0};
  const std::int64_t seconds = dt.timestamp();
  // Negative seconds (any time before 1970) or seconds above the 32-bit maximum would wrap in the
  // cast, so both fail.
  if (seconds < 0 || seconds > std::numeric_limits<std::uint32_t>::max()) {
    return fail(InvalidTimePoint::out_of_range(year, month, day, hour, minute, second));
  }
  return TimePointSec(static_cast<std::uint32_t>(seconds));
}

Result<TimePointSec, DateTimeParseError> TimePointSec::from_str(std::string_view text) {
  PELK_TRY(const DateTime dt, parse_text(text));
  const std::int64_t seconds = dt.timestamp();
  if (seconds < 0 || seconds > std::numeric_limits<std::uint32_t>::max()) {
    return fail(DateTimeParseError::out_of_range());
  }
  return TimePointSec(static_cast<std::uint32_t>(seconds));
}

// Whole seconds only; the nanosecond part is always zero.
DateTime TimePointSec::to_datetime() const { return DateTime::from_timestamp(seconds_, 0); }

std::string TimePointSec::to_string() const { return print(to_datetime()); }

Result<TimePointSec, SerializeError> TimePointSec::from_bin(ByteStream& stream) {
  PELK_TRY(const std::uint32_t seconds, stream.read_le<std::uint32_t>());
  return TimePointSec(seconds);
}

// ---- BlockTimestamp ---------------------------------------------------------

Result<BlockTimestamp, DateTimeParseError> BlockTimestamp::from_str(std::string_view text) {
  PELK_TRY(const DateTime dt, parse_text(text));
  // Sub-millisecond digits are dropped by the integer division.
  const std::int64_t millis = dt.timestamp_micros() / 1000;
  // Checked before the subtraction so the slot arithmetic below never sees a negative difference.
  if (millis < kEpochMillis) return fail(DateTimeParseError::out_of_range());
  // Rounds down to a slot boundary: a time 2.5 slots past the epoch gives slot 2, so printing may
  // show an earlier time than was read.
  const std::int64_t slot = (millis - kEpochMillis) / kSlotMillis;
  if (slot > std::numeric_limits<std::uint32_t>::max()) return fail(DateTimeParseError::out_of_range());
  return BlockTimestamp(static_cast<std::uint32_t>(slot));
}

DateTime BlockTimestamp::to_datetime() const {
  // Widened to 64 bits before multiplying so a large slot times kSlotMillis cannot overflow 32
  // bits.
  return DateTime::from_timestamp_micros((static_cast<std::int64_t>(slot_) * kSlotMillis + kEpochMillis) * 1000);
}

std::string BlockTimestamp::to_string() const { return print(to_datetime()); }

Result<BlockTimestamp, SerializeError> BlockTimestamp::from_bin(ByteStream& stream) {
  // Reads four little-endian bytes; every 32-bit slot is accepted.
  PELK_TRY(const std::uint32_t slot, stream.read_le<std::uint32_t>());
  return BlockTimestamp(slot);
}

}  // namespace pelk
