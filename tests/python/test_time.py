import datetime
import inspect

import pytest

import pelk
from pelk.time import TimePoint, TimePointSec

UTC = datetime.timezone.utc
PLUS_TWO = datetime.timezone(datetime.timedelta(hours=2))
CLASSES = [TimePoint, TimePointSec]

SHAPE_ERRORS = {
    TimePoint: "need a string, a datetime or a tuple (year, month, day, hour, minute, second, millisecond)",
    TimePointSec: "need a string, a datetime or a tuple (year, month, day, hour, minute, second)",
}


def fields_tuple(cls, *fields):
    """The calendar fields as the tuple form of cls: a millisecond only for TimePoint."""
    year, month, day, hour, minute, second, milli = fields
    return (year, month, day, hour, minute, second) + ((milli,) if cls is TimePoint else ())


class Tuple(tuple):
    pass


class Text(str):
    pass


class DateTime(datetime.datetime):
    pass


class Index:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


# ---------------------------------------------------------------------------
# Construction


@pytest.mark.parametrize("cls", CLASSES)
@pytest.mark.parametrize(
    "make",
    [
        lambda cls: cls("2024-01-01T00:00:00"),
        lambda cls: cls("2024-01-01T00:00"),
        lambda cls: cls(Text("2024-01-01T00:00:00.000")),
        lambda cls: cls(datetime.datetime(2024, 1, 1)),
        lambda cls: cls(datetime.datetime(2024, 1, 1, tzinfo=UTC)),
        lambda cls: cls(DateTime(2024, 1, 1)),
        lambda cls: cls(fields_tuple(cls, 2024, 1, 1, 0, 0, 0, 0)),
        lambda cls: cls(Tuple(fields_tuple(cls, 2024, 1, 1, 0, 0, 0, 0))),
        lambda cls: cls(fields_tuple(cls, Index(2024), True, True, False, 0, 0, 0)),
        lambda cls: cls(dt="2024-01-01T00:00:00"),
    ],
)
def test_every_form_of_one_instant_gives_the_same_value(cls, make):
    point = make(cls)
    assert type(point) is cls
    assert str(point) == "2024-01-01T00:00:00.000"
    assert point == cls("2024-01-01T00:00:00")
    expected_bytes = (1704067200_000000).to_bytes(8, "little") if cls is TimePoint else bytes.fromhex("80009265")
    assert bytes(point) == expected_bytes


def test_time_point_keeps_milliseconds_and_microseconds():
    point = TimePoint("2024-01-01T00:00:00.123")
    assert str(point) == "2024-01-01T00:00:00.123"
    assert repr(point) == "<pelk.TimePoint: 2024-01-01T00:00:00.123>"
    assert point.milli == 123
    assert bytes(point) == bytes.fromhex("78002310d70d0600")
    converted = point.to_datetime()
    assert converted == datetime.datetime(2024, 1, 1, 0, 0, 0, 123000, tzinfo=UTC)
    assert converted.tzinfo is UTC
    assert TimePoint("2024-01-01T00:00:00.123456").to_datetime().microsecond == 123456


@pytest.mark.parametrize(
    "text, time_point, time_point_sec",
    [
        ("2024-01-02T03:04:05.123456789", "2024-01-02T03:04:05.123", "2024-01-02T03:04:05.000"),
        ("2024-1-2T3:4", "2024-01-02T03:04:00.000", "2024-01-02T03:04:00.000"),
        ("2024-06-30T23:59:60", "2024-07-01T00:00:00.000", "2024-06-30T23:59:59.000"),
        ("1970-01-01T00:00:00", "1970-01-01T00:00:00.000", "1970-01-01T00:00:00.000"),
        ("2106-02-07T06:28:15.999", "2106-02-07T06:28:15.999", "2106-02-07T06:28:15.000"),
    ],
)
def test_text_forms(text, time_point, time_point_sec):
    assert str(TimePoint(text)) == time_point
    assert str(TimePointSec(text)) == time_point_sec


@pytest.mark.parametrize(
    "cls, dt, text",
    [
        (TimePoint, datetime.datetime(2024, 1, 1, 0, 0, 0, 999999), "2024-01-01T00:00:00.999"),
        (TimePointSec, datetime.datetime(2024, 1, 1, 0, 0, 0, 999999), "2024-01-01T00:00:00.000"),
        # The wall-clock fields count, read as UTC; the zone is not consulted.
        (TimePoint, datetime.datetime(2024, 1, 1, 12, tzinfo=PLUS_TWO), "2024-01-01T12:00:00.000"),
        (TimePointSec, datetime.datetime(2024, 1, 1, 12, tzinfo=PLUS_TWO), "2024-01-01T12:00:00.000"),
        (TimePoint, datetime.datetime(2024, 1, 1, 12, fold=1), "2024-01-01T12:00:00.000"),
        (TimePoint, datetime.datetime(1, 1, 1), "0001-01-01T00:00:00.000"),
        (TimePoint, datetime.datetime(9999, 12, 31, 23, 59, 59, 999999), "9999-12-31T23:59:59.999"),
    ],
)
def test_from_datetime(cls, dt, text):
    assert str(cls(dt)) == text


@pytest.mark.parametrize(
    "fields, text",
    [
        ((-1, 1, 1, 0, 0, 0, 0), "-0001-01-01T00:00:00.000"),
        ((1969, 12, 31, 23, 59, 59, 999), "1969-12-31T23:59:59.999"),
        # A millisecond of 1000 or more is a leap second, allowed at second 59.
        ((2024, 1, 1, 0, 0, 59, 1500), "2024-01-01T00:01:00.500"),
    ],
)
def test_time_point_from_tuple(fields, text):
    assert str(TimePoint(fields)) == text


def test_time_point_before_1970_has_negative_bytes():
    assert bytes(TimePoint("1969-12-31T23:59:59.999999")) == b"\xff" * 8


@pytest.mark.parametrize("cls", CLASSES)
@pytest.mark.parametrize(
    "text, message",
    [
        ("2024-01-01", "premature end of input"),
        ("", "premature end of input"),
        ("hello", "input contains invalid characters"),
        ("2024-01-02t03:04", "input contains invalid characters"),
        ("2024-13-01T00:00", "input is out of range"),
        ("2024-01-02T03:04:05Z", "trailing input"),
    ],
)
def test_unreadable_text_raises_the_parser_error(cls, text, message):
    with pytest.raises(ValueError) as raised:
        cls(text)
    assert str(raised.value) == message
    assert getattr(raised.value, "__notes__", None) is None


@pytest.mark.parametrize(
    "cls, fields, message",
    [
        (TimePointSec, (2024, 2, 30, 0, 0, 0), "Invalid year-month-day: 2024-2-30"),
        (TimePoint, (2023, 2, 29, 0, 0, 0, 0), "Invalid year-month-day: 2023-2-29"),
        (TimePointSec, (2024, 0, 1, 0, 0, 0), "Invalid year-month-day: 2024-0-1"),
        (TimePointSec, (2024, 2**32 - 1, 1, 0, 0, 0), "Invalid year-month-day: 2024-4294967295-1"),
        (TimePoint, (-(2**31), 1, 1, 0, 0, 0, 0), "Invalid year-month-day: -2147483648-1-1"),
        (TimePointSec, (2024, 1, 1, 24, 0, 0), "Invalid hour:minute:second: 24:0:0"),
        (TimePointSec, (2024, 1, 1, 0, 60, 0), "Invalid hour:minute:second: 0:60:0"),
        (TimePoint, (2024, 1, 1, 0, 0, 0, 1000), "Invalid hour:minute:second.milli: 0:0:0.1000"),
        (TimePoint, (2024, 1, 1, 0, 0, 58, 1500), "Invalid hour:minute:second.milli: 0:0:58.1500"),
        (TimePoint, (2024, 1, 1, 0, 0, 60, 0), "Invalid hour:minute:second.milli: 0:0:60.0"),
    ],
)
def test_tuple_with_a_bad_date_or_time_raises_invalid_time_point(cls, fields, message):
    with pytest.raises(ValueError) as raised:
        cls(fields)
    assert str(raised.value) == message


@pytest.mark.parametrize(
    "dt, message",
    [
        ("1969-12-31T23:59:59", "input is out of range"),
        ("2106-02-07T06:28:16", "input is out of range"),
        ((1969, 12, 31, 23, 59, 59), "Time point out of range for TimePointSec: 1969-12-31 23:59:59"),
        ((2106, 2, 7, 6, 28, 16), "Time point out of range for TimePointSec: 2106-2-7 6:28:16"),
        (datetime.datetime(1, 1, 1), "Time point out of range for TimePointSec: 1-1-1 0:0:0"),
        (datetime.datetime(9999, 1, 1), "Time point out of range for TimePointSec: 9999-1-1 0:0:0"),
    ],
)
def test_time_point_sec_outside_its_32_bit_range_raises_value_error(dt, message):
    with pytest.raises(ValueError) as raised:
        TimePointSec(dt)
    assert str(raised.value) == message


@pytest.mark.parametrize("cls", CLASSES)
@pytest.mark.parametrize(
    "make_dt",
    [
        lambda cls: list(fields_tuple(cls, 2024, 1, 1, 0, 0, 0, 0)),
        lambda cls: fields_tuple(cls, 2024, 1, 1, 0, 0, 0, 0)[:-1],
        lambda cls: fields_tuple(cls, 2024, 1, 1, 0, 0, 0, 0) + (0,),
        lambda cls: (),
        lambda cls: fields_tuple(cls, 2024, 1, 1, 0, 0, 0.0, 0),
        lambda cls: fields_tuple(cls, 2024, -1, 1, 0, 0, 0, 0),
        lambda cls: fields_tuple(cls, 2**31, 1, 1, 0, 0, 0, 0),
        lambda cls: fields_tuple(cls, -(2**31) - 1, 1, 1, 0, 0, 0, 0),
        lambda cls: fields_tuple(cls, 2024, 2**32, 1, 0, 0, 0, 0),
        lambda cls: fields_tuple(cls, 2024, 1, 1, 0, 0, "0", 0),
        lambda cls: fields_tuple(cls, 2024, 1, 1, 0, 0, None, 0),
        lambda cls: datetime.date(2024, 1, 1),
        lambda cls: 1704067200,
        lambda cls: 1704067200.0,
        lambda cls: None,
        lambda cls: b"2024-01-01T00:00:00",
        lambda cls: {"year": 2024},
    ],
)
def test_any_other_object_raises_the_fixed_value_error(cls, make_dt):
    with pytest.raises(ValueError) as raised:
        cls(make_dt(cls))
    assert str(raised.value) == SHAPE_ERRORS[cls]


def test_time_point_needs_seven_fields_and_time_point_sec_six():
    with pytest.raises(ValueError, match=r"millisecond\)$"):
        TimePoint((2024, 1, 1, 0, 0, 0))
    with pytest.raises(ValueError, match=r"second\)$"):
        TimePointSec((2024, 1, 1, 0, 0, 0, 0))


def test_an_error_raised_by_an_item_index_is_raised_as_it_is():
    class Broken:
        def __index__(self):
            raise RuntimeError("broken index")

    with pytest.raises(RuntimeError, match="^broken index$"):
        TimePointSec((2024, Broken(), 1, 0, 0, 0))


@pytest.mark.parametrize("cls", CLASSES)
def test_text_with_lone_surrogate_raises_unicode_encode_error(cls):
    with pytest.raises(UnicodeEncodeError):
        cls("2024-01-01T00:00\ud800")


@pytest.mark.parametrize("cls", CLASSES)
@pytest.mark.parametrize(
    "call, message",
    [
        (lambda cls: cls(), "() missing required argument 'dt'"),
        (lambda cls: cls("2024-01-01T00:00", "x"), "() takes 1 positional argument but 2 were given"),
        (lambda cls: cls(when="2024-01-01T00:00"), "() got an unexpected keyword argument 'when'"),
    ],
)
def test_bad_arguments_raise_type_error(cls, call, message):
    with pytest.raises(TypeError) as raised:
        call(cls)
    assert str(raised.value) == cls.__name__ + message


def test_missing_argument_carries_the_note():
    with pytest.raises(TypeError) as raised:
        TimePoint()
    assert raised.value.__notes__ == ["while processing 'dt'"]


# ---------------------------------------------------------------------------
# Reading the value


def test_calendar_fields_of_time_point():
    point = TimePoint("2024-02-29T13:45:59.987654")
    fields = (point.year, point.month, point.day, point.hour, point.minute, point.second, point.milli)
    assert fields == (2024, 2, 29, 13, 45, 59, 987)


def test_calendar_fields_of_time_point_sec():
    point = TimePointSec("2106-02-07T06:28:15")
    fields = (point.year, point.month, point.day, point.hour, point.minute, point.second)
    assert fields == (2106, 2, 7, 6, 28, 15)
    assert bytes(point) == b"\xff\xff\xff\xff"
    assert not hasattr(point, "milli")


def test_calendar_fields_of_a_negative_year():
    point = TimePoint((-44, 3, 15, 0, 0, 0, 0))
    assert (point.year, point.month, point.day) == (-44, 3, 15)


@pytest.mark.parametrize(
    "point, expected",
    [
        (TimePointSec("2106-02-07T06:28:15.999"), datetime.datetime(2106, 2, 7, 6, 28, 15, tzinfo=UTC)),
        (TimePointSec("1970-01-01T00:00"), datetime.datetime(1970, 1, 1, tzinfo=UTC)),
        (TimePoint("0001-01-01T00:00:00.000001"), datetime.datetime(1, 1, 1, 0, 0, 0, 1, tzinfo=UTC)),
        (TimePoint("9999-12-31T23:59:59.999999"), datetime.datetime(9999, 12, 31, 23, 59, 59, 999999, tzinfo=UTC)),
    ],
)
def test_to_datetime_is_aware_in_utc(point, expected):
    converted = point.to_datetime()
    assert type(converted) is datetime.datetime
    assert converted == expected
    assert converted.tzinfo is UTC
    assert converted.microsecond == expected.microsecond


@pytest.mark.parametrize("text", ["0000-12-31T23:59:59", "+10000-01-01T00:00:00", "-0001-01-01T00:00"])
def test_to_datetime_outside_years_1_to_9999_raises_the_interpreter_value_error(text):
    with pytest.raises(ValueError, match="out of range"):
        TimePoint(text).to_datetime()


# ---------------------------------------------------------------------------
# Equality


def tz_whose_equality_raises():
    class Zone(datetime.tzinfo):
        def utcoffset(self, dt):
            return datetime.timedelta(0)

        def __eq__(self, other):
            raise RuntimeError("no comparing zones")

    return Zone()


class ZeroOffset(datetime.tzinfo):
    def utcoffset(self, dt):
        return datetime.timedelta(0)


@pytest.mark.parametrize(
    "point, other, equal",
    [
        (TimePointSec("2024-01-01T00:00"), TimePointSec((2024, 1, 1, 0, 0, 0)), True),
        (TimePointSec("2024-01-01T00:00"), TimePointSec("2024-01-01T00:00:01"), False),
        (TimePointSec("2024-01-01T00:00"), TimePoint("2024-01-01T00:00"), False),
        (TimePoint("2024-01-01T00:00"), TimePointSec("2024-01-01T00:00"), False),
        (TimePointSec("2024-01-01T00:00"), "2024-01-01T00:00:00.000", True),
        (TimePointSec("2024-01-01T00:00"), Text("2024-01-01T00:00:00.000"), True),
        (TimePointSec("2024-01-01T00:00"), "2024-01-01T00:00:00", False),
        (TimePointSec("2024-01-01T00:00"), "2024-01-01T00:00", False),
        (TimePointSec("2024-01-01T00:00"), "2024-01-01T00:00:00.000\ud800", False),
        (TimePoint("2024-01-01T00:00:00.123456"), "2024-01-01T00:00:00.123", True),
        (TimePoint("2024-01-01T00:00:00.123456"), datetime.datetime(2024, 1, 1, 0, 0, 0, 123456), True),
        (TimePoint("2024-01-01T00:00:00.123456"), datetime.datetime(2024, 1, 1, 0, 0, 0, 123000), False),
        (TimePointSec("2024-01-01T00:00"), datetime.datetime(2024, 1, 1), True),
        (TimePointSec("2024-01-01T00:00"), datetime.datetime(2024, 1, 1, 0, 0, 0, 1), False),
        (TimePointSec("2024-01-01T00:00"), DateTime(2024, 1, 1), True),
        (TimePointSec("2024-01-01T00:00"), datetime.datetime(2024, 1, 1, tzinfo=UTC), True),
        (TimePointSec("2024-01-01T00:00"),
         datetime.datetime(2024, 1, 1, tzinfo=datetime.timezone(datetime.timedelta(0), "Z")), True),
        (TimePointSec("2024-01-01T00:00"), datetime.datetime(2024, 1, 1, tzinfo=PLUS_TWO), False),
        (TimePointSec("2024-01-01T00:00"), datetime.datetime(2024, 1, 1, tzinfo=ZeroOffset()), False),
        (TimePointSec("2024-01-01T00:00"), datetime.datetime(2024, 1, 1, 2, tzinfo=PLUS_TWO), False),
        (TimePointSec("2024-01-01T00:00"), datetime.date(2024, 1, 1), False),
        (TimePointSec("2024-01-01T00:00"), 1704067200, False),
        (TimePointSec("2024-01-01T00:00"), (2024, 1, 1, 0, 0, 0), False),
        (TimePointSec("2024-01-01T00:00"), None, False),
    ],
)
def test_equality(point, other, equal):
    assert (point == other) is equal
    assert (other == point) is equal
    assert (point != other) is not equal
    assert (other != point) is not equal


def test_a_datetime_in_another_zone_gives_its_wall_clock_but_is_not_equal_to_it():
    aware = datetime.datetime(2024, 1, 1, 12, tzinfo=PLUS_TWO)
    point = TimePointSec(aware)
    assert point != aware
    assert point == datetime.datetime(2024, 1, 1, 12)
    assert point == datetime.datetime(2024, 1, 1, 12, tzinfo=UTC)


def test_comparing_a_zone_that_raises_raises():
    with pytest.raises(RuntimeError, match="^no comparing zones$"):
        TimePoint("2024-01-01T00:00") == datetime.datetime(2024, 1, 1, tzinfo=tz_whose_equality_raises())


@pytest.mark.parametrize("cls", CLASSES)
@pytest.mark.parametrize("compare", [
    lambda a, b: a < b,
    lambda a, b: a <= b,
    lambda a, b: a > b,
    lambda a, b: a >= b,
])
def test_orderings_raise_type_error(cls, compare):
    with pytest.raises(TypeError):
        compare(cls("2024-01-01T00:00"), cls("2024-01-02T00:00"))


@pytest.mark.parametrize("cls", CLASSES)
@pytest.mark.parametrize("use", [hash, lambda p: {p}, lambda p: {p: 1}])
def test_unhashable(cls, use):
    with pytest.raises(TypeError):
        use(cls("2024-01-01T00:00"))


# ---------------------------------------------------------------------------
# The classes


@pytest.mark.parametrize("cls, properties", [
    (TimePoint, ["year", "month", "day", "hour", "minute", "second", "milli"]),
    (TimePointSec, ["year", "month", "day", "hour", "minute", "second"]),
])
def test_class_surface(cls, properties):
    assert cls.__module__ == "pelk.time"
    assert cls.__bases__ == (object,)
    assert cls.__text_signature__ == "(dt)"
    assert str(inspect.signature(cls)) == "(dt)"
    assert cls.to_datetime.__text_signature__ == "($self)"
    assert cls.__bytes__.__text_signature__ == "($self)"
    for name in properties:
        assert isinstance(getattr(cls, name), type(TimePoint.year))
        assert getattr(cls, name).__doc__ is None


@pytest.mark.parametrize("cls", CLASSES)
def test_cannot_be_subclassed(cls):
    with pytest.raises(TypeError):
        class Sub(cls):
            pass


@pytest.mark.parametrize("cls", CLASSES)
def test_instances_never_change(cls):
    point = cls("2024-01-01T00:00")
    with pytest.raises(AttributeError):
        point.year = 2025
    assert point.year == 2024


@pytest.mark.parametrize("cls", CLASSES)
def test_representation_cuts_the_module_at_its_first_dot(cls):
    point = cls("2024-01-01T00:00")
    assert repr(point) == f"<pelk.{cls.__name__}: 2024-01-01T00:00:00.000>"
    try:
        cls.__module__ = "other.time"
        assert repr(point) == f"<other.{cls.__name__}: 2024-01-01T00:00:00.000>"
    finally:
        cls.__module__ = "pelk.time"


def test_submodule_classes_are_the_dotted_module_attributes():
    assert pelk.time.TimePoint is TimePoint
    assert pelk.time.TimePointSec is TimePointSec
