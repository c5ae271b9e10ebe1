#include "pelk/datetime.hpp"

#include <cassert>
#include <cstddef>
#include <limits>
#include <optional>

namespace pelk {
namespace {

using Kind = DateTimeParseError::Kind;

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::uint32_t kNanosPerSecond = 1'000'000'000;

constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if (a % b != 0 && (a < 0) != (b < 0)) --q;
  return q;
}

// The remainder of floor_div for a positive b, 0 to b - 1. Taken from a % b,
// not from a - q * b: near the 64-bit limits q * b does not fit.
constexpr std::int64_t floor_mod(std::int64_t a, std::int64_t b) {
  const std::int64_t r = a % b;
  return r < 0 ? r + b : r;
}

// ---- Format items -----------------------------------------------------------

enum class ItemKind { End, Literal, Year, Month, Day, Hour, Minute, Second, Fraction, Millis, Bad };

struct Item {
  ItemKind kind;
  std::string_view literal;  // Literal only
};

// The item of the format at pos, advancing pos past it. Items are read one at
// a time, so a bad item fails only once the text has matched up to it.
Item next_item(std::string_view format, std::size_t& pos) {
  if (pos >= format.size()) return {ItemKind::End, {}};
  if (format[pos] != '%') {
    std::size_t end = pos + 1;
    while (end < format.size() && format[end] != '%') ++end;
    const std::string_view literal = format.substr(pos, end - pos);
    pos = end;
    return {ItemKind::Literal, literal};
  }
  const std::string_view rest = format.substr(pos + 1);
  const auto item = [&](ItemKind kind, std::size_t length) {
    pos += 1 + length;
    return Item{kind, {}};
  };
  switch (rest.empty() ? '\0' : rest.front()) {
    case 'Y': return item(ItemKind::Year, 1);
    case 'm': return item(ItemKind::Month, 1);
    case 'd': return item(ItemKind::Day, 1);
    case 'H': return item(ItemKind::Hour, 1);
    case 'M': return item(ItemKind::Minute, 1);
    case 'S': return item(ItemKind::Second, 1);
    case '.':
      if (rest.starts_with(".f")) return item(ItemKind::Fraction, 2);
      if (rest.starts_with(".3f")) return item(ItemKind::Millis, 3);
      break;
  }
  pos = format.size();
  return {ItemKind::Bad, {}};
}

// ---- Scanning the text ------------------------------------------------------

// The byte length of the white-space character (Unicode White_Space) at the
// start of s, or 0.
std::size_t whitespace_length(std::string_view s) {
  if (s.empty()) return 0;
  const auto byte = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
  const unsigned char c = byte(0);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  if (c == 0xC2 && (byte(1) == 0x85 || byte(1) == 0xA0)) return 2;  // U+0085, U+00A0
  if (c == 0xE1 && byte(1) == 0x9A && byte(2) == 0x80) return 3;   // U+1680
  if (c == 0xE2 && byte(1) == 0x80) {                               // U+2000-200A, 2028, 2029, 202F
    const unsigned char d = byte(2);
    if ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF) return 3;
  }
  if (c == 0xE2 && byte(1) == 0x81 && byte(2) == 0x9F) return 3;  // U+205F
  if (c == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80) return 3;  // U+3000
  return 0;
}

void skip_whitespace(std::string_view& s) {
  while (const std::size_t n = whitespace_length(s)) s.remove_prefix(n);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads min to max decimal digits from the front of s.
Result<std::int64_t, DateTimeParseError> scan_number(std::string_view& s, std::size_t min, std::size_t max) {
  if (s.size() < min) return fail(DateTimeParseError(Kind::TooShort));
  const std::size_t limit = std::min(max, s.size());
  std::int64_t n = 0;
  std::size_t i = 0;
  for (; i < limit && is_digit(s[i]); ++i) {
    if (n > (std::numeric_limits<std::int64_t>::max() - (s[i] - '0')) / 10) {
      return fail(DateTimeParseError::out_of_range());
    }
    n = n * 10 + (s[i] - '0');
  }
  if (i < min) return fail(DateTimeParseError(Kind::Invalid));
  s.remove_prefix(i);
  return n;
}

// The year: one to four digits, or a sign and any number of digits.
Result<std::int64_t, DateTimeParseError> scan_year(std::string_view& s) {
  if (s.starts_with('-') || s.starts_with('+')) {
    const bool negative = s.front() == '-';
    s.remove_prefix(1);
    PELK_TRY(const std::int64_t n, scan_number(s, 1, std::numeric_limits<std::size_t>::max()));
    return negative ? -n : n;
  }
  return scan_number(s, 1, 4);
}

// The digits after the point, as nanoseconds: the first nine count (fewer
// are scaled up), further digits are skipped.
Result<std::int64_t, DateTimeParseError> scan_nanosecond(std::string_view& s) {
  static constexpr std::int64_t kScale[] = {0, 100'000'000, 10'000'000, 1'000'000, 100'000, 10'000, 1'000, 100, 10, 1};
  const std::size_t before = s.size();
  PELK_TRY(const std::int64_t n, scan_number(s, 1, 9));
  const std::int64_t value = n * kScale[before - s.size()];
  while (!s.empty() && is_digit(s.front())) s.remove_prefix(1);
  return value;
}

// ---- Collected fields -------------------------------------------------------

// The fields read so far. A field read twice must keep its value.
struct Parsed {
  std::optional<std::int64_t> year, month, day, hour, minute, second, nanosecond;

  static Result<void, DateTimeParseError> set(std::optional<std::int64_t>& field, std::int64_t value,
                                              std::int64_t min, std::int64_t max) {
    if (value < min || value > max) return fail(DateTimeParseError::out_of_range());
    if (field && *field != value) return fail(DateTimeParseError(Kind::Impossible));
    field = value;
    return {};
  }

  Result<void, DateTimeParseError> set(ItemKind kind, std::int64_t value) {
    switch (kind) {
      case ItemKind::Year:
        return set(year, value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
      case ItemKind::Month: return set(month, value, 1, 12);
      case ItemKind::Day: return set(day, value, 1, 31);
      case ItemKind::Hour: return set(hour, value, 0, 23);
      case ItemKind::Minute: return set(minute, value, 0, 59);
      case ItemKind::Second: return set(second, value, 0, 60);
      case ItemKind::Fraction:
      case ItemKind::Millis: return set(nanosecond, value, 0, kNanosPerSecond - 1);
      default: assert(false); return {};
    }
  }

  // A date error is reported ahead of a time error.
  Result<DateTime, DateTimeParseError> resolve() const {
    DateTime dt;
    if (!year || !month || !day) return fail(DateTimeParseError(Kind::NotEnough));
    const auto y = static_cast<std::int32_t>(*year);
    const auto m = static_cast<std::uint32_t>(*month);
    const auto d = static_cast<std::uint32_t>(*day);
    if (!is_valid_date(y, m, d)) return fail(DateTimeParseError::out_of_range());
    dt.year = y;
    dt.month = m;
    dt.day = d;

    if (!hour || !minute) return fail(DateTimeParseError(Kind::NotEnough));
    if (nanosecond && !second) return fail(DateTimeParseError(Kind::NotEnough));
    dt.hour = static_cast<std::uint32_t>(*hour);
    dt.minute = static_cast<std::uint32_t>(*minute);
    dt.second = static_cast<std::uint32_t>(second.value_or(0));
    dt.nanosecond = static_cast<std::uint32_t>(nanosecond.value_or(0));
    if (dt.second == 60) {  // a leap second: one more second of fraction
      dt.second = 59;
      dt.nanosecond += kNanosPerSecond;
    }
    return dt;
  }
};

// ---- Printing ---------------------------------------------------------------

// The printers write through a cursor into room reserved ahead.
void put_padded(char*& at, std::uint64_t value, std::size_t width) {
  char digits[20];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (; width > n; --width) *at++ = '0';
  while (n > 0) *at++ = digits[--n];
}

void put_year(char*& at, std::int32_t year) {
  if (year < 0 || year > 9999) *at++ = year < 0 ? '-' : '+';
  const std::int64_t wide = year;
  put_padded(at, static_cast<std::uint64_t>(wide < 0 ? -wide : wide), 4);
}

// %.f: nothing for a whole second, else 3, 6 or 9 digits, as few as exact.
void put_fraction(char*& at, std::uint32_t nano) {
  if (nano == 0) return;
  *at++ = '.';
  if (nano % 1'000'000 == 0) {
    put_padded(at, nano / 1'000'000, 3);
  } else if (nano % 1'000 == 0) {
    put_padded(at, nano / 1'000, 6);
  } else {
    put_padded(at, nano, 9);
  }
}

}  // namespace

std::string DateTimeParseError::message() const {
  switch (kind_) {
    case Kind::OutOfRange: return "input is out of range";
    case Kind::Impossible: return "no possible date and time matching input";
    case Kind::NotEnough: return "input is not enough for unique date and time";
    case Kind::Invalid: return "input contains invalid characters";
    case Kind::TooShort: return "premature end of input";
    case Kind::TooLong: return "trailing input";
    case Kind::BadFormat: return "bad or unsupported format string";
  }
  return {};
}

std::uint32_t days_in_month(std::int64_t year, std::uint32_t month) {
  static constexpr std::uint32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  assert(month >= 1 && month <= 12);
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

bool is_valid_date(std::int32_t year, std::uint32_t month, std::uint32_t day) {
  return year >= kMinYear && year <= kMaxYear && month >= 1 && month <= 12 && day >= 1 &&
         day <= days_in_month(year, month);
}

// Counts in 400-year eras of 146097 days, with years starting on March 1 so
// that the leap day ends the year.
std::int64_t days_from_civil(std::int64_t year, std::uint32_t month, std::uint32_t day) {
  const std::int64_t y = month <= 2 ? year - 1 : year;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t year_of_era = floor_mod(y, 400);                          // 0 to 399
  const std::int64_t month_from_march = month > 2 ? month - 3 : month + 9;       // 0 to 11
  const std::int64_t day_of_year = (153 * month_from_march + 2) / 5 + day - 1;  // 0 to 365
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;  // 719468: days from 0000-03-01 to 1970-01-01
}

CivilDate civil_from_days(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t day_of_era = floor_mod(z, 146097);  // 0 to 146096
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;  // 0 to 399
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_from_march = (5 * day_of_year + 2) / 153;
  const auto day = static_cast<std::uint32_t>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  const auto month = static_cast<std::uint32_t>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

DateTime DateTime::from_timestamp(std::int64_t seconds, std::uint32_t nanosecond) {
  assert(nanosecond < kNanosPerSecond);
  const std::int64_t days = floor_div(seconds, kSecondsPerDay);
  const auto second_of_day = static_cast<std::uint32_t>(floor_mod(seconds, kSecondsPerDay));
  const CivilDate date = civil_from_days(days);
  assert(date.year >= std::numeric_limits<std::int32_t>::min() && date.year <= std::numeric_limits<std::int32_t>::max());
  DateTime dt;
  dt.year = static_cast<std::int32_t>(date.year);
  dt.month = date.month;
  dt.day = date.day;
  dt.hour = second_of_day / 3600;
  dt.minute = second_of_day / 60 % 60;
  dt.second = second_of_day % 60;
  dt.nanosecond = nanosecond;
  return dt;
}

DateTime DateTime::from_timestamp_micros(std::int64_t micros) {
  const std::int64_t seconds = floor_div(micros, 1'000'000);
  const auto micro_of_second = static_cast<std::uint32_t>(floor_mod(micros, 1'000'000));
  return from_timestamp(seconds, micro_of_second * 1000);
}

std::int64_t DateTime::timestamp() const {
  return days_from_civil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

std::int64_t DateTime::timestamp_micros() const {
  const std::int64_t seconds = timestamp();
  const std::int64_t micro = nanosecond / 1000;
  // Before 1970 the sum is built from the next second down, so that the
  // earliest 64-bit count does not pass through a smaller product.
  if (seconds < 0 && micro > 0) return (seconds + 1) * 1'000'000 + (micro - 1'000'000);
  return seconds * 1'000'000 + micro;
}

Result<DateTime, DateTimeParseError> parse_datetime(std::string_view text, std::string_view format) {
  Parsed parsed;
  std::string_view s = text;
  std::size_t at = 0;
  for (Item item = next_item(format, at); item.kind != ItemKind::End; item = next_item(format, at)) {
    switch (item.kind) {
      case ItemKind::Bad: return fail(DateTimeParseError(Kind::BadFormat));
      case ItemKind::Literal:
        if (s.size() < item.literal.size()) return fail(DateTimeParseError(Kind::TooShort));
        if (!s.starts_with(item.literal)) return fail(DateTimeParseError(Kind::Invalid));
        s.remove_prefix(item.literal.size());
        break;
      case ItemKind::Fraction:
      case ItemKind::Millis:
        if (s.starts_with('.')) {
          s.remove_prefix(1);
          PELK_TRY(const std::int64_t nano, scan_nanosecond(s));
          PELK_TRY_VOID(parsed.set(item.kind, nano));
        }
        break;
      case ItemKind::Year: {
        skip_whitespace(s);
        PELK_TRY(const std::int64_t year, scan_year(s));
        PELK_TRY_VOID(parsed.set(item.kind, year));
        break;
      }
      default: {
        skip_whitespace(s);
        PELK_TRY(const std::int64_t value, scan_number(s, 1, 2));
        PELK_TRY_VOID(parsed.set(item.kind, value));
        break;
      }
    }
  }
  if (!s.empty()) return fail(DateTimeParseError(Kind::TooLong));
  return parsed.resolve();
}

void format_datetime(std::string& out, const DateTime& dt, std::string_view format) {
  // Each item is at least two format characters long and prints at most
  // eleven (a sign and ten year digits); a literal prints itself.
  const std::size_t start = out.size();
  out.resize(start + format.size() * 6);
  char* at = out.data() + start;
  // The printed second shows a leap second as 60.
  const std::uint32_t nano = dt.nanosecond % kNanosPerSecond;
  std::size_t pos = 0;
  for (Item item = next_item(format, pos); item.kind != ItemKind::End; item = next_item(format, pos)) {
    switch (item.kind) {
      case ItemKind::Literal:
        for (char c : item.literal) *at++ = c;
        break;
      case ItemKind::Year: put_year(at, dt.year); break;
      case ItemKind::Month: put_padded(at, dt.month, 2); break;
      case ItemKind::Day: put_padded(at, dt.day, 2); break;
      case ItemKind::Hour: put_padded(at, dt.hour, 2); break;
      case ItemKind::Minute: put_padded(at, dt.minute, 2); break;
      case ItemKind::Second: put_padded(at, dt.second + dt.nanosecond / kNanosPerSecond, 2); break;
      case ItemKind::Fraction: put_fraction(at, nano); break;
      case ItemKind::Millis:
        *at++ = '.';
        put_padded(at, nano / 1'000'000, 3);
        break;
      case ItemKind::Bad:
      case ItemKind::End: assert(!"unknown format item"); break;
    }
  }
  out.resize(static_cast<std::size_t>(at - out.data()));
}

}  // namespace pelk
