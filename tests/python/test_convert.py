"""The converter between Python objects and JSON-like values, seen through
APIClient.call (Python to JSON: the test server echoes the body it got),
APIClient.get (JSON to Python: the test server replies with a scripted body)
and Transaction (whose constructor raises the converter's own exceptions)."""

import collections.abc
import dataclasses
import decimal
import json
import math

import pytest

import pelk
from helpers import Map, run_python
from pelk.chain import Transaction


class Text(str):
    pass


class Int(int):
    pass


class Float(float):
    pass


class List(list):
    pass


class Tuple(tuple):
    pass


class Dict(dict):
    pass


class Set(set):
    pass


class Tens(collections.abc.Sequence):
    def __len__(self):
        return 2

    def __getitem__(self, i):
        if i >= 2:
            raise IndexError(i)
        return i * 10



class Pairs(collections.abc.Mapping):
    """A mapping whose keys() may name a key more than once."""

    def __init__(self, pairs):
        self.pairs = list(pairs)

    def keys(self):
        return [key for key, _ in self.pairs]

    def values(self):
        return [value for _, value in self.pairs]

    def __getitem__(self, key):
        raise KeyError(key)

    def __iter__(self):
        return iter(self.keys())

    def __len__(self):
        return len(self.pairs)


class Distinct(str):
    """A str equal only to itself, so that a dict holds it beside an equal text."""

    __hash__ = object.__hash__

    def __eq__(self, other):
        return self is other


class DoubledList(list):
    """A list subclass is read through its own __len__ and __getitem__."""

    def __len__(self):
        return 1

    def __getitem__(self, i):
        return list.__getitem__(self, i) * 2


@dataclasses.dataclass
class Point:
    x: int
    y: object


@dataclasses.dataclass
class PointMapping(Map):
    """A mapping that is also a dataclass is read as a dataclass."""

    x: int

    def __post_init__(self):
        self.items = {"ignored": 1}


class Broken(Exception):
    def __str__(self):
        raise RuntimeError("no text")


class Raising(collections.abc.Mapping):
    """A mapping whose keys() raises the given exception."""

    def __init__(self, error):
        self.error = error

    def keys(self):
        raise self.error

    def __getitem__(self, key):
        raise KeyError(key)

    def __iter__(self):
        return iter(())

    def __len__(self):
        return 0


class NotDataclassFields:
    __dataclass_fields__ = 5


def point_without_y():
    point = Point(1, 2)
    del point.y
    return point


def echoed(client, value):
    """value as the test server received it from APIClient.call."""
    return json.loads(client.call("/echo", value)["body"])


# repr() is compared, so that the kinds (True is not 1, -0.0 is not 0.0) and
# the order of dict keys count.
READ_CASES = [
    (None, None),
    (True, True),
    (False, False),
    (0, 0),
    (1, 1),
    (-1, -1),
    (2**64 - 1, 2**64 - 1),
    (-2**63, -2**63),
    (Int(7), 7),
    (1.5, 1.5),
    (-0.0, -0.0),
    (Float(2.5), 2.5),
    (math.nan, None),
    (math.inf, None),
    (-math.inf, None),
    ("text", "text"),
    ("é€😀", "é€😀"),
    (Text("sub"), "sub"),
    ([1, "a", None], [1, "a", None]),
    ((1, 2), [1, 2]),
    (List([1]), [1]),
    (Tuple((1,)), [1]),
    (DoubledList([3, 4]), [6]),
    ({3}, [3]),
    (frozenset({4}), [4]),
    (Set({5}), [5]),
    (range(3), [0, 1, 2]),
    (Tens(), [0, 10]),
    ({"b": 1, "a": 2}, {"b": 1, "a": 2}),
    (Dict(b=1, a=2), {"b": 1, "a": 2}),
    (collections.OrderedDict([("b", 1), ("a", 2)]), {"b": 1, "a": 2}),
    (Map({"b": 1, "a": [2]}), {"b": 1, "a": [2]}),
    ({Text("k"): 1}, {"k": 1}),
    (Point(1, (2, 3)), {"x": 1, "y": [2, 3]}),
    (PointMapping(9), {"x": 9}),
    ({"a": [{"b": (1, {2})}, []], "c": {}}, {"a": [{"b": [1, [2]]}, []], "c": {}}),
]


@pytest.mark.parametrize("value, expected", READ_CASES)
def test_python_objects_read_as_json(client, value, expected):
    assert repr(echoed(client, value)) == repr(expected)


MANY = [(f"k{i}", i) for i in range(40)]

# Pairs whose key texts repeat, from few to more than an object finds by a
# scan: each as a mapping's keys() and values() and as a dict with keys
# equal in text only.
REPEATED_KEYS = [
    [("a", 1), ("b", 2), ("a", 3)],
    [("a", 1), (Distinct("b"), 2), ("b", 3), (Distinct("a"), 4)],
    MANY + [("k3", "x"), ("k39", "y"), ("new", 0), (Distinct("new"), 1)],
    [(Distinct("k"), 0)] + MANY + [("k", 1), (Distinct("k20"), 2)],
]


@pytest.mark.parametrize("pairs", REPEATED_KEYS)
def test_a_repeated_key_keeps_its_first_place_and_takes_the_last_value(client, pairs):
    expected = {}
    for key, value in pairs:
        expected[str(key)] = value
    assert repr(echoed(client, Pairs(pairs))) == repr(expected)
    assert repr(echoed(client, dict(pairs))) == repr(expected)


def make_local_class():
    class Local:
        pass

    return Local()


# (value, the converter's exception, its message)
READ_FAILURES = [
    (b"x", Exception, "invalid type: byte array, expected any valid JSON value"),
    (bytearray(b"x"), TypeError, "unexpected type: 'bytearray' object is not an instance of 'bytes'"),
    ({1: 2}, TypeError, "unexpected type: 'int' object is not an instance of 'str'"),
    (2**64, Exception, "JSON number out of range"),
    (2**128 - 1, Exception, "JSON number out of range"),
    (-2**63 - 1, Exception, "JSON number out of range"),
    (-2**127, Exception, "JSON number out of range"),
    (2**128, OverflowError, "Python int larger than 128 bits"),
    (-2**127 - 1, OverflowError, "Python int larger than 128 bits"),
    (decimal.Decimal(1), TypeError, "unsupported type Decimal"),
    (pelk.Name("eosio"), TypeError, "unsupported type Name"),
    (make_local_class(), TypeError, "unsupported type make_local_class.<locals>.Local"),
    (NotDataclassFields(), TypeError, "unexpected type: 'int' object is not an instance of 'dict'"),
    (point_without_y(), KeyError, "'y'"),
    ("\ud800", UnicodeEncodeError,
     "'utf-8' codec can't encode character '\\ud800' in position 0: surrogates not allowed"),
    ({"\ud800": 1}, UnicodeEncodeError,
     "'utf-8' codec can't encode character '\\ud800' in position 0: surrogates not allowed"),
    (Raising(LookupError("gone")), LookupError, "gone"),
]


@pytest.mark.parametrize("value, exception, message", READ_FAILURES)
def test_unreadable_objects_raise_the_converters_exception(value, exception, message):
    # Deep inside, after readable members: the first failure ends everything.
    with pytest.raises(Exception) as raised:
        Transaction({"actions": [{"ok": 1, "bad": [value]}]})
    assert type(raised.value) is exception
    assert str(raised.value) == message


@pytest.mark.parametrize("value, exception, message", READ_FAILURES)
def test_call_raises_value_error_with_the_converter_errors_text_and_sends_nothing(node, client, value, exception,
                                                                                 message):
    text = message if exception in (Exception, TypeError) else f"{exception.__qualname__}: {message}"
    with pytest.raises(ValueError) as raised:
        client.call("/echo", {"bad": value})
    assert type(raised.value) is ValueError
    assert str(raised.value) == text
    assert node.requests() == []


def test_call_quotes_no_private_key_from_the_text_of_the_callers_exception(node, client):
    with pytest.raises(ValueError) as raised:
        client.call("/echo", {"bad": Raising(LookupError("5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3"))})
    assert str(raised.value) == "LookupError: <redacted>"
    assert node.requests() == []


def test_an_exception_of_the_callers_code_is_raised_unchanged():
    error = LookupError("mine")
    with pytest.raises(LookupError) as raised:
        Transaction({"x": Raising(error)})
    assert raised.value is error


def test_call_names_an_exception_whose_str_fails(client):
    with pytest.raises(ValueError, match=r"^Broken: <exception str\(\) failed>$"):
        client.call("/echo", Raising(Broken()))


# ---------------------------------------------------------------------------
# Containers changed by the caller's code while they are read


class Clearing(collections.abc.Mapping):
    """An empty mapping whose __len__ changes another container."""

    def __init__(self, change):
        self.change = change

    def __getitem__(self, key):
        raise KeyError(key)

    def __iter__(self):
        return iter(())

    def __len__(self):
        self.change()
        return 0


def test_a_list_shrunk_while_it_is_read_raises_index_error_not_a_read_past_its_end(node, client):
    victim = [None, 1, 2, 3]
    victim[0] = Clearing(victim.clear)
    with pytest.raises(IndexError, match="^list index out of range$"):
        Transaction({"x": victim})
    victim[:] = [Clearing(victim.clear), 1, 2, 3]
    with pytest.raises(ValueError, match="^IndexError: list index out of range$"):
        client.call("/echo", victim)
    assert node.requests() == []


def test_a_dict_is_read_from_the_keys_and_values_it_had_when_reading_began(client):
    victim = {}

    def replace_items():
        victim.clear()
        victim["late"] = 3

    victim.update(first=Clearing(replace_items), second=2)
    assert echoed(client, victim) == {"first": {}, "second": 2}


class SharedKeys(collections.abc.Mapping):
    """keys() hands out a list that the mapping empties in __len__."""

    def __init__(self):
        self.key_list = ["a", "b"]

    def keys(self):
        return self.key_list

    def values(self):
        return [1, 2]

    def __len__(self):
        self.key_list.clear()
        return 2

    def __getitem__(self, key):
        raise KeyError(key)

    def __iter__(self):
        return iter(self.key_list)


def test_a_key_list_emptied_by_its_mapping_raises_index_error():
    with pytest.raises(IndexError):
        Transaction({"x": SharedKeys()})


# ---------------------------------------------------------------------------
# Deep and self-referencing data


def test_data_that_contains_itself_raises_recursion_error():
    looped_list = []
    looped_list.append(looped_list)
    looped_dict = {}
    looped_dict["a"] = looped_dict
    for value in (looped_list, looped_dict):
        with pytest.raises(RecursionError):
            Transaction({"x": value})


def test_nesting_within_the_recursion_limit_is_read(client):
    value = "leaf"
    for _ in range(300):
        value = [{"a": value}]
    assert echoed(client, value) == value


def test_deep_data_raises_recursion_error_even_with_a_raised_recursion_limit():
    output = run_python("""
        import sys
        import pelk
        from pelk.chain import Transaction
        sys.setrecursionlimit(10**6)

        def nested(depth, wrap):
            value = 0
            for _ in range(depth):
                value = wrap(value)
            return value

        client = pelk.api.APIClient("http://127.0.0.1:1")
        for wrap in (lambda v: [v], lambda v: {"a": v}):
            for depth in (2_000, 100_000):
                try:
                    Transaction({"x": nested(depth, wrap)})
                except RecursionError as error:
                    print("RecursionError", error)
                try:
                    client.call("/", nested(depth, wrap))
                except ValueError as error:
                    print("ValueError", error)
        # Below the converter's own cap, the raised limit lets the data
        # through: the request is made (and refused).
        try:
            client.call("/", nested(900, lambda v: [v]))
        except RuntimeError as error:
            print("sent")
    """)
    lines = output.splitlines()
    assert lines[-1] == "sent"
    assert lines[:-1] == 4 * [
        "RecursionError maximum recursion depth exceeded while converting a Python object",
        "ValueError RecursionError: maximum recursion depth exceeded while converting a Python object",
    ]


# ---------------------------------------------------------------------------
# JSON-like values written as Python objects

WRITE_CASES = [
    ("null", None),
    ("true", True),
    ("false", False),
    ("0", 0),
    ("-1", -1),
    ("18446744073709551615", 2**64 - 1),
    ("-9223372036854775808", -2**63),
    ("1.5", 1.5),
    ("-0.0", -0.0),
    ("1e300", 1e300),
    ('"x"', "x"),
    ('"\\u00e9\\ud83d\\ude00"', "é😀"),
    ('[1, "x", null]', [1, "x", None]),
    ("[]", []),
    ("{}", {}),
    ('{"b": 1, "a": [true, {"c": null}]}', {"b": 1, "a": [True, {"c": None}]}),
]


@pytest.mark.parametrize("body, expected", WRITE_CASES)
def test_json_replies_written_as_python_objects(node, client, body, expected):
    node.script("/reply", body=body)
    assert repr(client.get("/reply")) == repr(expected)


def test_a_reply_with_many_keys_long_and_short_repeated_and_not(node, client):
    rows = [{f"k{i % 150}": i, f"k{(i * 7) % 150}x": [i], "a key longer than thirty-two bytes, say": i,
             "\u00e9t\u00e9": None} for i in range(400)]
    body = json.dumps({"rows": rows})
    node.script("/reply", body=body)
    assert repr(client.get("/reply")) == repr(json.loads(body))
