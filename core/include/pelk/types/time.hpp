#pragma once
// The chain's three time types, all in UTC: TimePoint (microseconds since
// 1970-01-01T00:00:00), TimePointSec (seconds since then) and BlockTimestamp
// (half-second block slots since 2000-01-01T00:00:00.000). Each prints as
// "%Y-%m-%dT%H:%M:%S%.3f" and parses "%Y-%m-%dT%H:%M:%S%.f", else
// "%Y-%m-%dT%H:%M".

#include <cstdint>
#include <string>
#include <string_view>

#include "pelk/abiserializable.hpp"
#include "pelk/datetime.hpp"
#include "pelk/error.hpp"
#include "pelk/json/value.hpp"
#include "pelk/result.hpp"

namespace pelk {

// The error of building a time point from calendar fields.
class InvalidTimePoint final : public Error {
 public:
  enum class Kind { Ymd, Hms, HmsMilli, OutOfRange };

  static InvalidTimePoint ymd(std::int32_t year, std::uint32_t month, std::uint32_t day) {
    return {Kind::Ymd, year, month, day, 0, 0, 0, 0};
  }
  static InvalidTimePoint hms(std::uint32_t hour, std::uint32_t min, std::uint32_t sec) {
    return {Kind::Hms, 0, 0, 0, hour, min, sec, 0};
  }
  static InvalidTimePoint hms_milli(std::uint32_t hour, std::uint32_t min, std::uint32_t sec, std::uint32_t milli) {
    return {Kind::HmsMilli, 0, 0, 0, hour, min, sec, milli};
  }
  // A valid date-time outside the seconds that a TimePointSec can hold.
  static InvalidTimePoint out_of_range(std::int32_t year, std::uint32_t month, std::uint32_t day, std::uint32_t hour,
                                       std::uint32_t min, std::uint32_t sec) {
    return {Kind::OutOfRange, year, month, day, hour, min, sec, 0};
  }

  Kind kind() const { return kind_; }
  std::int32_t year() const { return year_; }
  std::uint32_t month() const { return month_; }
  std::uint32_t day() const { return day_; }
  std::uint32_t hour() const { return hour_; }
  std::uint32_t min() const { return min_; }
  std::uint32_t sec() const { return sec_; }
  std::uint32_t milli() const { return milli_; }
  std::string message() const override;

 private:
  InvalidTimePoint(Kind kind, std::int32_t year, std::uint32_t month, std::uint32_t day, std::uint32_t hour,
                   std::uint32_t min, std::uint32_t sec, std::uint32_t milli)
      : kind_(kind), year_(year), month_(month), day_(day), hour_(hour), min_(min), sec_(sec), milli_(milli) {}
  Kind kind_;
  std::int32_t year_;
  std::uint32_t month_, day_, hour_, min_, sec_, milli_;
};

class TimePoint {
 public:
  constexpr TimePoint() = default;
  constexpr explicit TimePoint(std::int64_t micros) : micros_(micros) {}

  // From calendar fields. A millisecond of 1000 to 1999 is a leap second and
  // is allowed only with second 59; it lands in the following second.
  static Result<TimePoint, InvalidTimePoint> from_calendar(std::int32_t year, std::uint32_t month, std::uint32_t day,
                                                           std::uint32_t hour, std::uint32_t minute,
                                                           std::uint32_t second, std::uint32_t milli);
  // Keeps the fraction to the microsecond, truncated.
  static Result<TimePoint, DateTimeParseError> from_str(std::string_view text);

  constexpr std::int64_t micros() const { return micros_; }

  // Every count has a date-time: the years of a 64-bit count of
  // microseconds reach about 294,000 either side of 1970.
  DateTime to_datetime() const;
  std::string to_string() const;
  json::Value to_json() const { return to_string(); }

  void to_bin(Bytes& out) const { out.append_le(micros_); }
  static Result<TimePoint, SerializeError> from_bin(ByteStream& stream);

  template <class W>
  void serialize(W& w) const { w.string(to_string()); }

  friend constexpr bool operator==(TimePoint, TimePoint) = default;

 private:
  std::int64_t micros_ = 0;
};

class TimePointSec {
 public:
  constexpr TimePointSec() = default;
  constexpr explicit TimePointSec(std::uint32_t seconds) : seconds_(seconds) {}

  // From calendar fields; an instant outside 1970-01-01T00:00:00 to
  // 2106-02-07T06:28:15 fails with OutOfRange.
  static Result<TimePointSec, InvalidTimePoint> from_calendar(std::int32_t year, std::uint32_t month,
                                                              std::uint32_t day, std::uint32_t hour,
                                                              std::uint32_t minute, std::uint32_t second);
  // Drops the fraction; an instant outside the type's range is out of range.
  static Result<TimePointSec, DateTimeParseError> from_str(std::string_view text);

  constexpr std::uint32_t seconds() const { return seconds_; }

  DateTime to_datetime() const;
  std::string to_string() const;
  json::Value to_json() const { return to_string(); }

  void to_bin(Bytes& out) const { out.append_le(seconds_); }
  static Result<TimePointSec, SerializeError> from_bin(ByteStream& stream);

  // "TimePointSec(1704164645)".
  std::string debug_string() const { return "TimePointSec(" + std::to_string(seconds_) + ")"; }

  template <class W>
  void serialize(W& w) const { w.string(to_string()); }

  friend constexpr bool operator==(TimePointSec, TimePointSec) = default;

 private:
  std::uint32_t seconds_ = 0;
};

class BlockTimestamp {
 public:
  // 2000-01-01T00:00:00.000 in milliseconds since 1970.
  static constexpr std::int64_t kEpochMillis = 946'684'800'000;
  static constexpr std::int64_t kSlotMillis = 500;

  constexpr BlockTimestamp() = default;
  constexpr explicit BlockTimestamp(std::uint32_t slot) : slot_(slot) {}

  // Rounds down to the slot; an instant outside 2000-01-01T00:00:00.000 to
  // 2068-01-19T03:14:07.999 is out of range.
  static Result<BlockTimestamp, DateTimeParseError> from_str(std::string_view text);

  constexpr std::uint32_t slot() const { return slot_; }

  DateTime to_datetime() const;
  std::string to_string() const;
  json::Value to_json() const { return to_string(); }

  void to_bin(Bytes& out) const { out.append_le(slot_); }
  static Result<BlockTimestamp, SerializeError> from_bin(ByteStream& stream);

  template <class W>
  void serialize(W& w) const { w.string(to_string()); }

  friend constexpr bool operator==(BlockTimestamp, BlockTimestamp) = default;

 private:
  std::uint32_t slot_ = 0;
};

}  // namespace pelk
