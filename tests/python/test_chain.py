"""PermissionLevel and Action of pelk.chain."""

import inspect

import pytest

import pelk
from pelk.abi import ABI
from helpers import TRANSFER, TRANSFER_DATA, Map, name_bytes
from pelk.chain import Action, PermissionLevel

TOKEN_ABI = """{
  "version": "eosio::abi/1.1",
  "structs": [{"name": "note", "base": "", "fields": [{"name": "n", "type": "uint8"}]}]
}"""


def transfer_action(authorization=("alice", "active")):
    return Action("eosio.token", "transfer", authorization, TRANSFER)


def test_class_surfaces():
    assert PermissionLevel.__module__ == Action.__module__ == "pelk.chain"
    assert str(inspect.signature(PermissionLevel)) == "(actor, permission)"
    assert str(inspect.signature(Action)) == "(account, name, authorization, data)"
    assert PermissionLevel.from_py.__text_signature__ == "(other)"
    assert Action.decode_data_with_abi.__text_signature__ == "($self, abi)"
    for cls in (PermissionLevel, Action):
        with pytest.raises(TypeError):
            type("Sub", (cls,), {})
    level, action = PermissionLevel("alice", "active"), transfer_action()
    for value in (level, action):
        with pytest.raises(TypeError):
            hash(value)
        with pytest.raises(TypeError):
            value < value


# ---------------------------------------------------------------------------
# PermissionLevel


def test_permission_level_forms():
    level = PermissionLevel(actor="alice", permission="active")
    assert (level.actor, level.permission) == ("alice", "active")
    assert str(level) == "alice@active"
    assert repr(level) == "<pelk.PermissionLevel: alice@active>"
    assert bytes(level) == name_bytes("alice") + name_bytes("active")


@pytest.mark.parametrize("actor, permission, message", [
    ("abcdefghijklmn", "active", 'Name is longer than 13 characters: "abcdefghijklmn"'),
    ("alice", "a.", 'Name not properly normalized (given name: "a.", normalized: "a")'),
])
def test_permission_level_with_a_bad_name(actor, permission, message):
    with pytest.raises(ValueError, match=f"^{message}$".replace("(", r"\(").replace(")", r"\)")):
        PermissionLevel(actor, permission)


class Text(str):
    pass


class Pair(tuple):
    pass


class Mapping(dict):
    pass


@pytest.mark.parametrize("other, equal", [
    (("alice", "active"), True),
    (Pair((Text("alice"), "active")), True),
    (("ALICE", "active"), False),
    (("alice", "active."), False),
    (("alice", "\ud800"), False),
    (["alice", "active"], False),
    (("alice", "active", "x"), False),
    ({"actor": "alice", "permission": "active"}, True),
    (Mapping(actor=Text("alice"), permission="active"), True),
    ({"actor": "alice", "permission": "owner"}, False),
    ({"actor": "alice", "permission": 5}, False),
    ({"actor": "alice", "permission": "active", "x": 1}, False),
    ({"actor": "alice"}, False),
    (PermissionLevel("alice", "active"), True),
    (PermissionLevel("alice", "owner"), False),
    ("alice@active", False),
    (None, False),
])
def test_permission_level_equality(other, equal):
    level = PermissionLevel("alice", "active")
    assert (level == other) is equal
    assert (level != other) is not equal


class KeyThatRaises(str):
    # Hashed as its text, so that looking that text up compares with it.
    __hash__ = str.__hash__

    def __eq__(self, other):
        raise LookupError("compared")


@pytest.mark.parametrize("other, exception", [
    ({"actor": "\ud800", "permission": "active"}, UnicodeEncodeError),
    ({KeyThatRaises("actor"): "alice", "permission": "active"}, LookupError),
    ({"actor": "alice", KeyThatRaises("permission"): "active"}, LookupError),
])
def test_permission_level_equality_raises_what_reading_a_dict_raises(other, exception):
    with pytest.raises(exception):
        PermissionLevel("alice", "active") == other


def test_from_py():
    level = PermissionLevel("bob", "owner")
    copy = PermissionLevel.from_py(level)
    assert copy == level and copy is not level
    assert PermissionLevel.from_py(other=("alice", "active")) == ("alice", "active")
    with pytest.raises(ValueError, match=r'^Name is longer than 13 characters: "abcdefghijklmn"$'):
        PermissionLevel.from_py(("abcdefghijklmn", "active"))


@pytest.mark.parametrize("other, message", [
    (5, "Cannot create PermissionLevel from object: 5 [<class 'int'>]"),
    (("a", "b", "c"), "Cannot create PermissionLevel from object: ('a', 'b', 'c') [<class 'tuple'>]"),
    (("a", 1), "Cannot create PermissionLevel from object: ('a', 1) [<class 'tuple'>]"),
    ({"actor": "a", "permission": "b"},
     "Cannot create PermissionLevel from object: {'actor': 'a', 'permission': 'b'} [<class 'dict'>]"),
    # A private key given in the place of a permission level is not quoted.
    ("5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3",
     "Cannot create PermissionLevel from object: <redacted> [<class 'str'>]"),
    ({"actor": "PVT_K1_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzMqUt3V", "permission": "active"},
     "Cannot create PermissionLevel from object: <redacted> [<class 'dict'>]"),
])
def test_from_py_refuses_other_shapes(other, message):
    with pytest.raises(ValueError) as raised:
        PermissionLevel.from_py(other)
    assert str(raised.value) == message


# ---------------------------------------------------------------------------
# Action


def test_action_from_a_dict_encodes_through_the_registry_abi():
    action = transfer_action()
    assert (action.account, action.name) == ("eosio.token", "transfer")
    assert action.authorization == [("alice", "active")]
    assert action.data == TRANSFER_DATA
    assert bytes(action) == (name_bytes("eosio.token") + name_bytes("transfer") + b"\x01" + name_bytes("alice")
                             + name_bytes("active") + bytes([len(TRANSFER_DATA)]) + TRANSFER_DATA)


@pytest.mark.parametrize("authorization, levels", [
    (("alice", "active"), ["alice@active"]),
    (PermissionLevel("bob", "owner"), ["bob@owner"]),
    ([("alice", "active"), PermissionLevel("bob", "owner")], ["alice@active", "bob@owner"]),
    ([], []),
])
def test_action_from_raw_bytes_consults_no_abi(authorization, levels):
    action = Action("no.abi.here", "anything", authorization, b"\x01")
    assert [str(level) for level in action.authorization] == levels
    assert action.data == b"\x01"
    assert repr(action) == str(action) == f"<pelk.Action: no.abi.here::anything(...) [{', '.join(levels)}]>"


@pytest.mark.parametrize("account, authorization, data, exception, message", [
    ("eosio.token", {"actor": "alice", "permission": "active"}, b"", ValueError,
     "invalid value for PermissionLevel: 23"),
    ("eosio.token", ("ALICE", "active"), b"", ValueError, "invalid value for PermissionLevel: 23"),
    ("eosio.token", "alice", b"", ValueError, "invalid value for PermissionLevel: 23"),
    ("eosio.token", [("ALICE", "active")], b"", ValueError,
     'Name not properly normalized (given name: "ALICE", normalized: "")'),
    ("eosio.token", ["alice"], b"", ValueError, "Cannot create PermissionLevel from object: alice [<class 'str'>]"),
    # The authorization is read before the data, the data before the names.
    ("NO", 5, bytearray(), ValueError, "invalid value for PermissionLevel: 23"),
    ("NO", [], bytearray(), TypeError, "unexpected type: 'bytearray' object is not an instance of 'bytes'"),
    ("NO", [], {}, ValueError, 'Name not properly normalized (given name: "NO", normalized: "")'),
    ("NO", [], b"", ValueError, 'Name not properly normalized (given name: "NO", normalized: "")'),
    ("unknown", [], {}, ValueError, "ABI error: unknown ABI with name: 'unknown'"),
    ("eosio.token", [], {"from": "alice"}, ValueError, "ABI error: "),
])
def test_action_failures_in_order(account, authorization, data, exception, message):
    with pytest.raises(Exception) as raised:
        Action(account, "transfer", authorization, data)
    assert type(raised.value) is exception
    assert str(raised.value).startswith(message)


def test_an_authorization_item_whose_str_empties_the_list_is_quoted_whole():
    class EmptiesTheList:
        def __str__(self):
            authorization.clear()
            # Twenty characters: the bytes of this text fits the block that
            # the item leaves if it is freed while it is read.
            return "x" * 20

    for _ in range(10):
        authorization = [EmptiesTheList()]
        with pytest.raises(ValueError) as raised:
            Action("alice", "transfer", authorization, b"")
        assert str(raised.value) == f"Cannot create PermissionLevel from object: {'x' * 20} [{EmptiesTheList}]"


def test_action_argument_types():
    with pytest.raises(TypeError) as raised:
        Action(5, "transfer", [], b"")
    assert raised.value.__notes__ == ["while processing 'account'"]
    with pytest.raises(TypeError) as raised:
        transfer_action().decode_data_with_abi("not an ABI")
    assert str(raised.value) == "'str' object is not an instance of 'ABI'"
    assert raised.value.__notes__ == ["while processing 'abi'"]


def test_action_reads_back():
    action = transfer_action()
    authorization = [{"actor": "alice", "permission": "active"}]
    assert action.decode_data() == TRANSFER
    assert list(action.decode_data()) == ["from", "to", "quantity", "memo"]
    assert action.decoded() == {"account": "eosio.token", "name": "transfer", "authorization": authorization,
                                "data": TRANSFER}
    assert action.to_dict() == {"account": "eosio.token", "name": "transfer", "authorization": authorization,
                                "data": TRANSFER_DATA.hex()}
    assert action.authorization is not action.authorization


class FreshValues(Map):
    """A mapping whose values() makes new strs each time, held by nothing
    but the list it returns."""

    def keys(self):
        return list(self.items)

    def values(self):
        return [value.encode().decode() if isinstance(value, str) else value for value in self.items.values()]


CODE = bytes(range(256)) * 40
SETCODE = {"account": "eosio", "vmtype": 0, "vmversion": 0, "code": CODE.hex().upper()}
LONG_MEMO_TRANSFER = dict(TRANSFER, memo="a memo longer than a short text is " * 4)


@pytest.mark.parametrize("account, name, data, decoded", [
    ("eosio", "setcode", SETCODE, dict(SETCODE, code=CODE.hex())),
    ("eosio.token", "transfer", LONG_MEMO_TRANSFER, LONG_MEMO_TRANSFER),
])
def test_long_texts_arrive_whole(account, name, data, decoded):
    action = Action(account, name, ("alice", "active"), data)
    # Also from a mapping whose texts nothing holds once it has been read.
    assert Action(account, name, ("alice", "active"), FreshValues(data)).data == action.data
    assert action.decode_data() == decoded
    assert action.decoded()["data"] == decoded


def test_byte_data_in_binary_and_as_hex_text():
    action = Action("eosio", "setcode", ("alice", "active"), SETCODE)
    assert action.data == name_bytes("eosio") + b"\x00\x00\x80\x50" + CODE
    code = action.decode_data()["code"]
    assert type(code) is str and code == CODE.hex()
    assert action.to_dict()["data"] == action.data.hex()


def test_decoding_without_a_registry_abi():
    action = Action("my.contract", "note", [], b"\x07\xff")
    with pytest.raises(ValueError, match=r"^unknown ABI with name: 'my.contract'$"):
        action.decode_data()
    with pytest.raises(ValueError, match=r"^unknown ABI with name: 'my.contract'$"):
        action.decoded()
    # Bytes after the decoded value are ignored.
    assert action.decode_data_with_abi(abi=ABI(TOKEN_ABI)) == {"n": 7}
    with pytest.raises(ValueError):
        Action("my.contract", "other", [], b"").decode_data_with_abi(ABI(TOKEN_ABI))


def action_equality_cases():
    action = transfer_action()
    to_dict, decoded = action.to_dict(), action.decoded()
    upper_hex = dict(to_dict, data=to_dict["data"].upper())
    reordered = {key: decoded[key] for key in reversed(list(decoded))}
    return [
        (action, transfer_action(), True),
        (action, transfer_action([("alice", "active")]), True),
        (action, transfer_action(("bob", "active")), False),
        (action, Action("eosio.token", "transfer", ("alice", "active"), TRANSFER_DATA), True),
        (action, Action("eosio.token", "transfer", ("alice", "active"), TRANSFER_DATA + b"\x00"), False),
        (action, to_dict, True),
        (action, decoded, True),
        (action, reordered, True),
        (action, upper_hex, False),
        (action, dict(decoded, data=dict(TRANSFER, memo="ho")), False),
        (action, {"account": "eosio.token"}, False),
        (action, Mapping(to_dict), True),
        (action, "eosio.token::transfer", False),
        (Action("my.contract", "note", [], b"\x07"), {"account": "my.contract", "name": "note",
                                                       "authorization": [], "data": {"n": 7}}, False),
        (Action("my.contract", "note", [], b"\x07"), {"account": "my.contract", "name": "note",
                                                       "authorization": [], "data": "07"}, True),
    ]


@pytest.mark.parametrize("action, other, equal", action_equality_cases())
def test_action_equality(action, other, equal):
    assert (action == other) is equal
    assert (action != other) is not equal
