import inspect

import pytest

import pelk
from pelk import Name


@pytest.mark.parametrize(
    "text, value",
    [
        ("", 0),
        ("eosio", 0x5530EA0000000000),
        ("eosio.token", 0x5530EA033482A600),
        ("active", 0x3232EDA800000000),
        (".a", 0x0180000000000000),
        ("............1", 1),
        ("zzzzzzzzzzzzj", 0xFFFFFFFFFFFFFFFF),
    ],
)
def test_text_round_trip_and_little_endian_bytes(text, value):
    name = Name(text)
    assert str(name) == text
    assert repr(name) == f"<pelk.Name: {text}>"
    assert bytes(name) == value.to_bytes(8, "little")


def test_bytes_of_eosio():
    assert bytes(Name("eosio")) == bytes.fromhex("0000000000ea3055")


def test_keyword_argument():
    assert str(Name(name="eosio")) == "eosio"


@pytest.mark.parametrize(
    "text, message",
    [
        ("abcdefghijklmn", 'Name is longer than 13 characters: "abcdefghijklmn"'),
        ("é" * 7, f'Name is longer than 13 characters: "{"é" * 7}"'),
        ("a.", 'Name not properly normalized (given name: "a.", normalized: "a")'),
        ("ABC", 'Name not properly normalized (given name: "ABC", normalized: "")'),
        ("aaaaaaaaaaaak", 'Name not properly normalized (given name: "aaaaaaaaaaaak", normalized: "aaaaaaaaaaaa")'),
    ],
)
def test_invalid_name_raises_value_error_with_full_message(text, message):
    with pytest.raises(ValueError) as raised:
        Name(text)
    assert str(raised.value) == message


@pytest.mark.parametrize(
    "call, message, notes",
    [
        (lambda: Name(), "Name() missing required argument 'name'", ["while processing 'name'"]),
        (lambda: Name("a", "b"), "Name() takes 1 positional argument but 2 were given", None),
        (lambda: Name(nam="a"), "Name() got an unexpected keyword argument 'nam'", None),
        (lambda: Name("a", name="b"), "Name() got multiple values for argument 'name'", ["while processing 'name'"]),
        (lambda: Name(0x5530EA0000000000), "'int' object is not an instance of 'str'", ["while processing 'name'"]),
        (lambda: Name(b"eosio"), "'bytes' object is not an instance of 'str'", ["while processing 'name'"]),
        (lambda: Name(name=None), "'NoneType' object is not an instance of 'str'", ["while processing 'name'"]),
        (lambda: Name("eosio").__bytes__(1), "__bytes__() takes 0 positional arguments but 1 was given", None),
    ],
)
def test_bad_arguments_raise_type_error(call, message, notes):
    with pytest.raises(TypeError) as raised:
        call()
    assert str(raised.value) == message
    assert getattr(raised.value, "__notes__", None) == notes


def test_wrong_type_message_uses_qualified_type_name():
    class Outer:
        class Inner:
            pass

    with pytest.raises(TypeError) as raised:
        Name(Outer.Inner())
    assert str(raised.value) == (
        "'test_wrong_type_message_uses_qualified_type_name.<locals>.Outer.Inner' object is not an instance of 'str'"
    )


def test_text_with_lone_surrogate_raises_encode_error_with_note():
    with pytest.raises(UnicodeEncodeError) as raised:
        Name("\ud800")
    assert raised.value.__notes__ == ["while processing 'name'"]


class Text(str):
    pass


@pytest.mark.parametrize(
    "other, equal",
    [
        ("eosio", True),
        (Text("eosio"), True),
        ("eosio.", False),
        ("EOSIO", False),
        ("", False),
        ("\ud800", False),
        (Name("eosio"), True),
        (Name("eosio.token"), False),
        (0x5530EA0000000000, False),
        (b"eosio", False),
        (None, False),
    ],
)
def test_equality(other, equal):
    name = Name("eosio")
    assert (name == other) is equal
    assert (other == name) is equal
    assert (name != other) is not equal
    assert (other != name) is not equal


def test_empty_name_equals_empty_text():
    assert Name("") == ""


@pytest.mark.parametrize("compare", [
    lambda a, b: a < b,
    lambda a, b: a <= b,
    lambda a, b: a > b,
    lambda a, b: a >= b,
])
@pytest.mark.parametrize("other", [Name("eosio"), "eosio"])
def test_orderings_raise_type_error(compare, other):
    with pytest.raises(TypeError):
        compare(Name("eosio"), other)


@pytest.mark.parametrize("use", [hash, lambda n: {n}, lambda n: {n: 1}])
def test_unhashable(use):
    with pytest.raises(TypeError):
        use(Name("eosio"))


def test_cannot_be_subclassed():
    with pytest.raises(TypeError):
        class Sub(Name):
            pass


def test_class_surface():
    assert Name.__name__ == "Name"
    assert Name.__module__ == "pelk"
    assert Name.__text_signature__ == "(name)"
    assert str(inspect.signature(Name)) == "(name)"
    assert Name.__bytes__.__text_signature__ == "($self)"
    assert Name.__bases__ == (object,)


def test_instances_never_change():
    name = Name("eosio")
    with pytest.raises(AttributeError):
        name.value = 1


def test_representation_follows_the_class_module_attribute():
    name = Name("eosio")
    try:
        Name.__module__ = "pelk.chain"
        assert repr(name) == "<pelk.Name: eosio>"
        Name.__module__ = "other"
        assert repr(name) == "<other.Name: eosio>"
        Name.__module__ = 5
        with pytest.raises(TypeError):
            repr(name)
    finally:
        Name.__module__ = "pelk"
    assert repr(name) == "<pelk.Name: eosio>"


def test_name_is_the_class_of_the_top_module():
    assert pelk.Name is Name
