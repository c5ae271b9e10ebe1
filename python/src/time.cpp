// The classes TimePoint and TimePointSec of pelk.time. Both are made the same
// way from a text, a datetime.datetime or a tuple of calendar fields, and
// share every member but the property milli; the per-class parts are in
// TimeClass.

#include "time.hpp"

#include <Python.h>
// The datetime C API keeps its table in a static of this source, set by
// import_datetime() before either class exists in an interpreter.
#include <datetime.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

#include "pelk/bytes.hpp"
#include "pelk/datetime.hpp"
#include "py/class.hpp"
#include "py/error.hpp"
#include "py/object.hpp"
#include "py/read.hpp"
#include "util.hpp"

namespace pelk::python {
namespace {

// Calendar fields as the core's constructors take them.
struct Fields {
  std::int32_t year;
  std::uint32_t month, day, hour, minute, second, milli;
};

template <class P>
struct TimeClass;

template <>
struct TimeClass<PyTimePoint> {
  static constexpr std::size_t kTupleSize = 7;
  static constexpr std::string_view kShapeError =
      "need a string, a datetime or a tuple (year, month, day, hour, minute, second, millisecond)";
  static Result<TimePoint, InvalidTimePoint> from_fields(const Fields& f) {
    return TimePoint::from_calendar(f.year, f.month, f.day, f.hour, f.minute, f.second, f.milli);
  }
};

template <>
struct TimeClass<PyTimePointSec> {
  static constexpr std::size_t kTupleSize = 6;
  static constexpr std::string_view kShapeError =
      "need a string, a datetime or a tuple (year, month, day, hour, minute, second)";
  static Result<TimePointSec, InvalidTimePoint> from_fields(const Fields& f) {
    return TimePointSec::from_calendar(f.year, f.month, f.day, f.hour, f.minute, f.second);
  }
};

// Taken again in every interpreter that makes the classes: the table of an
// interpreter that has ended may be gone with its datetime module.
bool import_datetime() {
  PyDateTime_IMPORT;
  return PyDateTimeAPI != nullptr;
}

// The fields of a datetime.datetime as they stand: tzinfo and fold are not
// consulted.
DateTime datetime_fields(py::Handle datetime) {
  PyObject* dt = datetime.get();
  DateTime out;
  out.year = PyDateTime_GET_YEAR(dt);
  out.month = static_cast<std::uint32_t>(PyDateTime_GET_MONTH(dt));
  out.day = static_cast<std::uint32_t>(PyDateTime_GET_DAY(dt));
  out.hour = static_cast<std::uint32_t>(PyDateTime_DATE_GET_HOUR(dt));
  out.minute = static_cast<std::uint32_t>(PyDateTime_DATE_GET_MINUTE(dt));
  out.second = static_cast<std::uint32_t>(PyDateTime_DATE_GET_SECOND(dt));
  out.nanosecond = static_cast<std::uint32_t>(PyDateTime_DATE_GET_MICROSECOND(dt)) * 1000;
  return out;
}

Fields fields_of_datetime(py::Handle datetime) {
  const DateTime dt = datetime_fields(datetime);
  return {dt.year, dt.month, dt.day, dt.hour, dt.minute, dt.second, dt.nanosecond / 1'000'000};
}

// An int, a bool or an object with __index__, within [low, high]; Mismatch
// for anything else. An exception other than "this is no integer" (raised by
// an item's __index__) is raised as it is.
py::Read<std::int64_t> read_integer(py::Handle item, std::int64_t low, std::int64_t high) {
  py::Ref index = py::Ref::steal(PyNumber_Index(item.get()));
  if (!index) return py::mismatch_if(PyExc_TypeError);
  const auto value = py::int64_value(index);
  if (value && (*value < low || *value > high)) return py::kMismatch;
  return value;
}

// A tuple of Size items: the year as a signed 32-bit integer, then month,
// day, hour, minute, second (and millisecond when Size is 7) as unsigned
// 32-bit integers.
template <std::size_t Size>
py::Read<Fields> read_fields_tuple(py::Handle object) {
  if (!PyTuple_Check(object.get()) || PyTuple_GET_SIZE(object.get()) != static_cast<Py_ssize_t>(Size)) {
    return py::kMismatch;
  }
  std::array<std::int64_t, 7> values{};
  for (std::size_t i = 0; i < Size; ++i) {
    const bool is_year = i == 0;
    const std::int64_t low = is_year ? std::numeric_limits<std::int32_t>::min() : 0;
    const std::int64_t high =
        is_year ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::uint32_t>::max();
    const auto value = read_integer(PyTuple_GET_ITEM(object.get(), static_cast<Py_ssize_t>(i)), low, high);
    if (!value) return value.no_value();
    values[i] = *value;
  }
  const auto field = [&](std::size_t i) { return static_cast<std::uint32_t>(values[i]); };
  return Fields{static_cast<std::int32_t>(values[0]), field(1), field(2), field(3), field(4), field(5), field(6)};
}

// The forms are tried in order, and the first that dt matches decides.
template <class P>
py::Ref time_new(PyTypeObject* type, py::Handle dt) {
  using Class = TimeClass<P>;
  if (PyUnicode_Check(dt.get())) {
    const auto text = py::utf8(dt);
    if (!text) return {};
    auto parsed = decltype(P::value)::from_str(*text);
    if (!parsed.ok()) return raise_error(parsed.error());
    return py::make(type, P{*parsed});
  }

  Fields fields{};
  if (PyDateTime_Check(dt.get())) {
    fields = fields_of_datetime(dt);
  } else {
    const auto read = read_fields_tuple<Class::kTupleSize>(dt);
    if (!read) return read.raised() ? py::Ref() : py::raise(PyExc_ValueError, Class::kShapeError);
    fields = *read;
  }
  auto made = Class::from_fields(fields);
  if (!made.ok()) return raise_error(made.error());
  return py::make(type, P{*made});
}

// The fields of a naive datetime or one whose tzinfo equals timezone.utc;
// Mismatch for any other zone. Comparing the tzinfo may raise.
py::Read<DateTime> utc_or_naive_fields(py::Handle datetime) {
  PyObject* tzinfo = PyDateTime_DATE_GET_TZINFO(datetime.get());
  if (tzinfo != Py_None) {
    const int utc = PyObject_RichCompareBool(tzinfo, PyDateTime_TimeZone_UTC, Py_EQ);
    if (utc < 0) return py::kRaised;
    if (utc == 0) return py::kMismatch;
  }
  return datetime_fields(datetime);
}

// The same class by value; a text by its exact characters (not parsed); a
// datetime in UTC or without zone by its fields; anything else is unequal.
template <class P>
py::Ref time_equals(const P& self, py::Handle other) {
  if (py::Class<P>::check(other)) return py::boolean(self.value == py::value_of<P>(other.get()).value);
  if (const auto text = py::utf8_if_text(other)) return py::boolean(self.value.to_string() == *text);
  if (!PyDateTime_Check(other.get())) return py::boolean(false);
  const auto fields = utc_or_naive_fields(other);
  if (fields.raised()) return {};
  return py::boolean(fields && *fields == self.value.to_datetime());
}

template <class P>
py::Ref time_to_datetime(const P& self) {
  const DateTime dt = self.value.to_datetime();
  // The interpreter raises ValueError for a year outside 1 to 9999.
  return py::Ref::steal(PyDateTimeAPI->DateTime_FromDateAndTime(
      dt.year, static_cast<int>(dt.month), static_cast<int>(dt.day), static_cast<int>(dt.hour),
      static_cast<int>(dt.minute), static_cast<int>(dt.second), static_cast<int>(dt.nanosecond / 1000),
      PyDateTime_TimeZone_UTC, PyDateTimeAPI->DateTimeType));
}

template <class P>
py::Ref time_str(const P& self) {
  return py::str(self.value.to_string());
}

template <class P>
py::Ref time_repr(const P& self) {
  return class_repr(py::Class<P>::object(), self.value.to_string());
}

template <class P, auto Field>
py::Ref calendar_field(const P& self) {
  return py::integer(self.value.to_datetime().*Field);
}

py::Ref milli(const PyTimePoint& self) { return py::integer(self.value.to_datetime().nanosecond / 1'000'000); }

// The members both classes share, after the constructor.
template <class P>
py::ClassBuilder<P>& add_shared_members(py::ClassBuilder<P>& builder) {
  return builder.template method<"to_datetime($self)", &time_to_datetime<P>>()
      .template method<"__bytes__($self)", &value_bytes<P>>()
      .template property<"year", &calendar_field<P, &DateTime::year>>()
      .template property<"month", &calendar_field<P, &DateTime::month>>()
      .template property<"day", &calendar_field<P, &DateTime::day>>()
      .template property<"hour", &calendar_field<P, &DateTime::hour>>()
      .template property<"minute", &calendar_field<P, &DateTime::minute>>()
      .template property<"second", &calendar_field<P, &DateTime::second>>()
      .template str<&time_str<P>>()
      .template repr<&time_repr<P>>()
      .template equality<&time_equals<P>>();
}

}  // namespace

py::Ref PyTimePoint::create_class(py::Handle module) {
  py::ClassBuilder<PyTimePoint> builder("pelk.time.TimePoint");
  builder.constructor<"TimePoint(dt)", &time_new<PyTimePoint>>();
  add_shared_members(builder).property<"milli", &milli>();
  return builder.build(module);
}

py::Ref PyTimePointSec::create_class(py::Handle module) {
  py::ClassBuilder<PyTimePointSec> builder("pelk.time.TimePointSec");
  builder.constructor<"TimePointSec(dt)", &time_new<PyTimePointSec>>();
  add_shared_members(builder);
  return builder.build(module);
}

bool exec_time(py::Handle module) {
  return import_datetime() && py::Class<PyTimePoint>::add_to(module) && py::Class<PyTimePointSec>::add_to(module);
}

}  // namespace pelk::python
