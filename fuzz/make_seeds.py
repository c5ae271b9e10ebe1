#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/corpus, one directory per fuzz target,
from the tables of cases below. Run it again after changing a table:

    python3 fuzz/make_seeds.py

Input forms: json_value and abi_definition take a text; builtin_types a byte
choosing the type (its number, 0 for bool to 31 for extended_asset) and then
bytes read both as text and as binary; builtin_abis a byte choosing the ABI
(0 eosio, 1 eosio.token, 2 core.vaulta, 3 transaction), a type expression,
NUL and the bytes; abi_with_data an ABI text, NUL, a type expression, NUL and
the bytes.
"""

import hashlib
import pathlib
import shutil
import struct

ROOT = pathlib.Path(__file__).resolve().parent
DATA = ROOT.parent / "core" / "data"

BASE58 = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz"
NAME_CHARS = ".12345abcdefghijklmnopqrstuvwxyz"

PUBLIC_KEY = "PUB_K1_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5BoDq63"
LEGACY_PUBLIC_KEY = "EOS6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5GDW5CV"
PRIVATE_KEY = "PVT_K1_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzMqUt3V"
WIF = "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3"
SIGNATURE = ("SIG_K1_KkgmdJ4yic4MZZDvvV7MQEBR6iH5UfmDzrS9n7VrbCSLbPNAS5tjazrbocPwNcVSNWKWF5XfbNyHaiCHzhLMnZqQL6HZdk")


def base58_decode(text):
    value = 0
    for c in text:
        value = value * 58 + BASE58.index(c)
    body = value.to_bytes((value.bit_length() + 7) // 8, "big")
    return b"\0" * (len(text) - len(text.lstrip("1"))) + body


def key_bytes(text):
    """Key type K1 and the data bytes of a "PUB_K1_..." style text."""
    return b"\0" + base58_decode(text.split("_")[2])[:-4]


def name(text):
    value = 0
    for i in range(13):
        c = NAME_CHARS.index(text[i]) if i < len(text) else 0
        value |= (c & (0x1f if i < 12 else 0x0f)) << (64 - 5 * (i + 1) if i < 12 else 0)
    return struct.pack("<Q", value)


def symbol(precision, code):
    return bytes([precision]) + code.encode().ljust(7, b"\0")


def asset(amount, precision, code):
    return struct.pack("<q", amount) + symbol(precision, code)


def varuint(n):
    out = bytearray()
    while n >= 0x80:
        out.append(n & 0x7F | 0x80)
        n >>= 7
    out.append(n)
    return bytes(out)


def text(s):
    b = s.encode()
    return varuint(len(b)) + b


def array(*items):
    return varuint(len(items)) + b"".join(items)


def authority(key):
    return struct.pack("<I", 1) + array(key_bytes(key) + struct.pack("<H", 1)) + array() + array()


def action(account, action_name, data):
    return name(account) + name(action_name) + array(name("alice") + name("active")) + varuint(len(data)) + data


JSON_VALUES = {
    "object": '{"a":1,"b":[true,false,null],"c":"x\\"\\\\\\n\\u00e9\\ud83d\\ude00"}',
    "numbers": "[0,-0,1.5,-1e-7,1e+20,18446744073709551615,-9223372036854775808,"
               "18446744073709551616,0.1,1.7976931348623157e308,5e-324,1E2]",
    "controls": '"\\u0000\\u001f\\u007f\\b\\f\\t\\r\\/"',
    "nested": '[[[[{"k":{"k":[{}]}}]]]]',
    "repeated-keys": '{"k":1,"k":[2],"j":{}}',
    "blanks": ' \t\n[ 1 , "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80" ]\r\n',
    "scalar": "true",
}

SMALL_ABI = """{
  "version": "eosio::abi/1.2",
  "types": [{"new_type_name": "amount", "type": "uint64"}, {"new_type_name": "opt", "type": "int8?"},
            ["alias", "amount"]],
  "structs": [
    {"name": "s", "fields": [{"name": "a", "type": "int8"}, {"name": "b", "type": "int8$"},
                             {"name": "c", "type": "string$"}]},
    {"name": "d", "base": "s", "fields": [{"name": "e", "type": "opt[]"}, {"name": "f", "type": "v?"}]},
    ["pay", "", [["to", "name"], ["sum", "asset"], ["keys", "public_key[2]"]]],
    {"name": "empty", "fields": []}
  ],
  "actions": [{"name": "pay", "type": "pay", "ricardian_contract": ""}],
  "tables": [{"name": "pays", "index_type": "i64", "key_names": [], "key_types": [], "type": "pay"}],
  "variants": [{"name": "v", "types": ["int8", "string", "s", "empty[]"]}],
  "action_results": [{"name": "pay", "result_type": "alias"}]
}"""

ABI_DEFINITIONS = {
    "small": SMALL_ABI,
    "eosio.token": (DATA / "eosio.token.abi.json").read_text(),
    "transaction": (DATA / "transaction.abi.json").read_text(),
    "suffixes": '{"version":"eosio::abi/1.0","types":[{"new_type_name":"x","type":"int8[]?"}],'
                '"structs":[{"name":"s","base":"","fields":[{"name":"a","type":"x[3][]"},'
                '{"name":"b","type":"s?"},{"name":"c","type":"uint8[]$"}]}]}',
    "duplicate-key": '{"version":"eosio::abi/1.1","version":"eosio::abi/1.1"}',
    "alias-loop": '{"version":"eosio::abi/1.1","types":[["a","b"],["b","a"]]}',
}

# A text and a binary form for each built-in type, by its number.
BUILTIN_TYPES = [
    (0, "true", b"\x01"),
    (1, "-128", b"\xff"),
    (2, "12345", b"\x39\x30"),
    (3, "-2147483648", struct.pack("<i", -5)),
    (4, "9223372036854775807", struct.pack("<q", -(2**63))),
    (5, "-170141183460469231731687303715884105728", b"\xff" * 16),
    (6, "255", b"\x80"),
    (7, "65535", b"\x02\x01"),
    (8, "4294967295", struct.pack("<I", 7)),
    (9, "18446744073709551615", b"\xff" * 8),
    (10, "340282366920938463463374607431768211455", b"\x01" + b"\0" * 15),
    (11, "-64", b"\xfe\xff\xff\xff\x0f"),
    (12, "300", b"\xac\x02"),
    (13, "0.1", struct.pack("<f", 0.1)),
    (13, "1e39", b"\x00\x00\xc0\x7f"),
    (14, "-1.5e-7", struct.pack("<d", 1e300)),
    (15, "", bytes(range(16))),
    (16, "0aFF", b"\x02\x0a\xff"),
    (17, "h\xc3\xa9llo\n", text("h\u00e9llo")),
    (18, "2024-01-02T03:04:05.123456789", b"\0" * 7 + b"\x80"),
    (19, "2106-02-07T06:28:15", struct.pack("<I", 1704164645)),
    (20, "2024-01-02T03:04:05.600", struct.pack("<I", 1514959691)),
    (21, "ab" * 20, bytes(20)),
    (22, "0123456789abcdef" * 4, bytes(range(32))),
    (23, "f" * 128, bytes(64)),
    (24, PUBLIC_KEY, key_bytes(PUBLIC_KEY)),
    (24, LEGACY_PUBLIC_KEY, b"\x02" + bytes(33)),
    (25, PRIVATE_KEY, key_bytes(PRIVATE_KEY)),
    (25, WIF, b"\x01" + bytes(32)),
    (26, SIGNATURE, key_bytes(SIGNATURE)),
    (27, "eosio.token", name("eosio.token")),
    (28, "EOS", b"EOS\0\0\0\0\0"),
    (29, "4,EOS", symbol(4, "EOS")),
    (30, "1.0000 EOS", asset(10000, 4, "EOS")),
    (30, "-0.5 X", asset(-5, 1, "X")),
    (31, '{"quantity":"1.0000 EOS","contract":"eosio.token"}', asset(10000, 4, "EOS") + name("eosio.token")),
    # Text that is not UTF-8 reaches the error messages.
    (3, "1" * 20 + "\xf4", b"\xf4"),
]

TRANSFER = name("alice") + name("bob") + asset(10000, 4, "EOS") + text("memo")
TRANSACTION = (struct.pack("<IHI", 1704164645, 7, 123456) + varuint(0) + b"\0" + varuint(0) + array()
               + array(action("eosio.token", "transfer", TRANSFER)) + array())

BUILTIN_ABIS = {
    "transfer": (1, "transfer", TRANSFER),
    "newaccount": (0, "newaccount", name("alice") + name("bob") + authority(PUBLIC_KEY) * 2),
    "regproducer2": (0, "regproducer2", name("bp") + varuint(0) + struct.pack("<I", 1)
                     + array(key_bytes(PUBLIC_KEY) + struct.pack("<H", 1)) + text("https://bp") + b"\x01\x00"),
    "setcode": (0, "setcode", name("alice") + b"\0\0" + varuint(2) + b"\0\x61"),
    "voteproducer": (2, "voteproducer", name("alice") + bytes(8) + array(name("bp1"), name("bp2"))),
    "transaction": (3, "transaction", TRANSACTION),
    "names": (3, "name[]?", b"\x01" + array(name("a"), name("b"))),
}

ABI_WITH_DATA = {
    "struct": ("s", b"\x01\x02" + text("hi")),
    "base": ("d", b"\x05\x06" + text("c") + array(b"\x00", b"\x01\x07") + b"\x01\x01" + text("v")),
    # The struct alternative last: its extension fields end the data.
    "variant": ("v[]", array(b"\x00\x05", b"\x01" + text("x"), b"\x03" + varuint(1), b"\x02\x01")),
    "sized": ("pay", name("bob") + asset(1, 0, "A") + key_bytes(PUBLIC_KEY) * 2),
    "alias": ("alias?", b"\x01" + struct.pack("<Q", 2**64 - 1)),
}


def write(target, cases):
    directory = ROOT / "corpus" / target
    shutil.rmtree(directory, ignore_errors=True)
    directory.mkdir(parents=True)
    for label, data in cases:
        digest = hashlib.sha1(data).hexdigest()[:8]
        (directory / f"{label}-{digest}").write_bytes(data)


def main():
    write("json_value", [(k, v.encode("latin-1") if k == "blanks" else v.encode())
                         for k, v in JSON_VALUES.items()])
    write("abi_definition", [(k, v.encode()) for k, v in ABI_DEFINITIONS.items()])
    write("builtin_types", [(f"type{number}-text", bytes([number]) + t.encode("latin-1"))
                            for number, t, _ in BUILTIN_TYPES]
                           + [(f"type{number}-binary", bytes([number]) + b) for number, _, b in BUILTIN_TYPES])
    write("builtin_abis", [(k, bytes([abi]) + t.encode() + b"\0" + d) for k, (abi, t, d) in BUILTIN_ABIS.items()])
    write("abi_with_data", [(k, SMALL_ABI.encode() + b"\0" + t.encode() + b"\0" + d)
                            for k, (t, d) in ABI_WITH_DATA.items()])


if __name__ == "__main__":
    main()
