import inspect
import os
import subprocess

import pytest

import pelk
from helpers import run_python
from pelk.crypto import PrivateKey, PublicKey

# The development node's key in its texts, its bytes and its public key.
DEV_WIF = "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3"
DEV_PVT_K1 = "PVT_K1_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzMqUt3V"
DEV_PVT_R1 = "PVT_R1_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzRhKUXU"
DEV_KEY_HEX = "d2653ff7cbb2d8ff129ac27ef5781ce68b2558c41a74af1f2ddca635cbeef07d"
DEV_PUB_LEGACY = "EOS6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5GDW5CV"
DEV_PUB_K1 = "PUB_K1_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5BoDq63"
DEV_PUB_R1 = "PUB_R1_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5Bpuyty"
DEV_PUB_HEX = "02c0ded2bc1f1305fb0faac5e6c03ee3a1924234985427b6167ca569d13df435cf"
REDACTED_REPR = "<pelk.PrivateKey: <redacted>>"


# ---------------------------------------------------------------------------
# PublicKey


@pytest.mark.parametrize(
    "text, printed, binary",
    [
        (DEV_PUB_LEGACY, DEV_PUB_K1, "00" + DEV_PUB_HEX),
        (DEV_PUB_K1, DEV_PUB_K1, "00" + DEV_PUB_HEX),
        (DEV_PUB_R1, DEV_PUB_R1, "01" + DEV_PUB_HEX),
    ],
)
def test_public_key_text_and_bytes(text, printed, binary):
    key = PublicKey(text)
    assert str(key) == printed
    assert repr(key) == f"<pelk.PublicKey: {printed}>"
    assert bytes(key) == bytes.fromhex(binary)
    assert len(bytes(key)) == 34


def test_public_key_keyword_argument():
    assert str(PublicKey(key=DEV_PUB_K1)) == DEV_PUB_K1


def test_legacy_and_k1_forms_give_equal_keys_that_compare_by_identity():
    legacy, k1 = PublicKey(DEV_PUB_LEGACY), PublicKey(DEV_PUB_K1)
    assert str(legacy) == str(k1)
    assert bytes(legacy) == bytes(k1)
    assert legacy != k1
    assert legacy == legacy
    assert len({legacy, k1}) == 2


@pytest.mark.parametrize(
    "text, message",
    [
        ("PUB_K2_abc", "not crypto data: PUB_K2_abc"),
        ("", "not crypto data: "),
        ("EOS", "not crypto data: Invalid length for decoded base58 crypto data, needs to be at least 5, is 0"),
        ("PUB_K1_0abc", "error while decoding base58 data: provided string contained invalid character '0' at byte 0"),
        ("PUB_K1_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5GDW5CV",
         "Hashes don't match: actual: 3e288de4 - expected: eb05f9d2"),
        ("PUB_K1_2TwchqM8HZAr4KxjTRnak7HnGbSJxPhDr3VPzXUZXDg61hGjux",
         "wrong size for public key, needs to be 33 but is: 32"),
        ("PUB_WA_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5C4RVrS",
         "not crypto data: WebAuthn public keys are not supported"),
        # Given a private key by mistake, the message does not quote it,
        # nor a text close to one.
        (DEV_WIF, "not crypto data: <redacted>"),
        (DEV_PVT_K1, "not crypto data: <redacted>"),
        (DEV_WIF + "_", "not crypto data: <redacted>"),
        ("K1_" + DEV_WIF, "not crypto data: <redacted>"),
        ("PUB_K1_" + "2" * 80000,
         "not crypto data: base58 text of 80000 characters is longer than the limit of 128"),
    ],
)
def test_public_key_text_the_parser_rejects_raises_value_error(text, message):
    with pytest.raises(ValueError) as raised:
        PublicKey(text)
    assert str(raised.value) == message


# ---------------------------------------------------------------------------
# PrivateKey


@pytest.mark.parametrize(
    "text, printed, binary",
    [
        (DEV_WIF, DEV_PVT_K1, "00" + DEV_KEY_HEX),
        (DEV_PVT_K1, DEV_PVT_K1, "00" + DEV_KEY_HEX),
        (DEV_PVT_R1, DEV_PVT_R1, "01" + DEV_KEY_HEX),
    ],
)
def test_private_key_text_and_bytes(text, printed, binary):
    key = PrivateKey(text)
    assert str(key) == printed
    assert bytes(key) == bytes.fromhex(binary)
    assert len(bytes(key)) == 33
    assert bytes(PrivateKey(str(key))) == bytes(key)


def test_private_key_keyword_argument():
    assert bytes(PrivateKey(key=DEV_WIF)) == bytes.fromhex("00" + DEV_KEY_HEX)


def test_eosio_dev_is_the_development_key_in_a_new_object_each_call():
    first, second = PrivateKey.eosio_dev(), PrivateKey.eosio_dev()
    assert type(first) is PrivateKey
    assert first is not second
    assert first != second
    assert bytes(first) == bytes(second) == bytes.fromhex("00" + DEV_KEY_HEX)
    assert str(first) == DEV_PVT_K1
    assert bytes(first.eosio_dev()) == bytes(first)


@pytest.mark.parametrize(
    "text, message",
    [
        ("", "not crypto data: Invalid length for decoded base58 crypto data, needs to be at least 5, is 0"),
        ("5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79vQqXpK",
         "Hashes don't match: actual: aa08644a - expected: 00000000"),
        ("L4Gh6zmE7MGoBuRnbyAJajH8xGME9BdL2yAgsYrcXKnaANtNqMhs",
         "wrong size for private key, needs to be 32 but is: 33"),
        ("PVT_K1_0abc", "error while decoding base58 data: provided string contained invalid character '0' at byte 0"),
        ("PVT_WA_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzMqUt3V",
         "not crypto data: WebAuthn private keys are not supported"),
        ("PVT_K2_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzMqUt3V", "not crypto data: <redacted>"),
        (DEV_PUB_K1, "not crypto data: " + DEV_PUB_K1),
    ],
)
def test_private_key_text_the_parser_rejects_raises_value_error(text, message):
    with pytest.raises(ValueError) as raised:
        PrivateKey(text)
    assert str(raised.value) == message


# ---------------------------------------------------------------------------
# A private key never shows in a representation, a message or a note


def fragments(text, size=8):
    return {text[i:i + size] for i in range(len(text) - size + 1)}


# Every 8-character piece of every form of the key: its texts, its base58
# body, its data in hex of either case and in the form repr(bytes) takes.
SECRET_FRAGMENTS = set().union(
    fragments(DEV_WIF),
    fragments(DEV_PVT_K1),
    fragments(DEV_PVT_R1),
    fragments(DEV_KEY_HEX),
    fragments(DEV_KEY_HEX.upper()),
    fragments(repr(bytes.fromhex(DEV_KEY_HEX))[2:-1]),
)


def shown_parts(error):
    """Every text an exception shows: its message, its representation, its notes and its arguments."""
    notes = getattr(error, "__notes__", [])
    return [str(error), repr(error), *notes, *map(repr, error.args)] + [repr(getattr(error, "object", ""))]


def assert_shows_no_secret(text):
    leaked = sorted(fragment for fragment in SECRET_FRAGMENTS if fragment in text)
    assert leaked == [], text


@pytest.mark.parametrize(
    "make",
    [PrivateKey.eosio_dev, lambda: PrivateKey(DEV_WIF), lambda: PrivateKey(DEV_PVT_K1), lambda: PrivateKey(DEV_PVT_R1)],
)
def test_representation_is_a_fixed_placeholder(make):
    key = make()
    assert repr(key) == REDACTED_REPR
    assert repr([key]) == f"[{REDACTED_REPR}]"
    assert_shows_no_secret(repr(key))


def near_misses(text):
    """Texts one slip away from a key: a changed, a missing and an extra character, a stray prefix, blanks; and
    the key cut short by a dozen characters at either end, or broken once by a blank or a character out of the
    alphabet."""
    middle = len(text) // 2
    changed = text[:middle] + ("2" if text[middle] != "2" else "3") + text[middle + 1:]
    return [changed, text[:-1], text + "2", " " + text, text + "\n", "pvt_k1_" + text[7:], "PVT_K2_" + text[7:],
            "PVT_R1_" + text[7:], text[:-12], text[12:], text[:middle] + " " + text[middle:],
            text[:middle] + "\n" + text[middle:], text[:middle] + "0" + text[middle + 1:]]


@pytest.mark.parametrize("parser", [pelk.Name, PrivateKey, PublicKey])
@pytest.mark.parametrize("text", near_misses(DEV_WIF) + near_misses(DEV_PVT_K1))
def test_errors_about_a_mistyped_private_key_do_not_show_it(parser, text):
    with pytest.raises(ValueError) as raised:
        parser(text)
    for shown in shown_parts(raised.value):
        assert_shows_no_secret(shown)


DEV_PVT_BODY = DEV_PVT_K1[len("PVT_K1_"):]
DEV_SIGNATURE = (
    "SIG_K1_JzZkMpaBQvEFyzBNyMrzEgHHxmmji3Viht5YhxRAybVz4dHX4HBoXKRohQeyRixv1RbnN4wQpoggX2DwK7pCiz3vbWCNvi"
)
# The starts of public keys and signatures, in either letter case.
PUBLIC_STARTS = ["EOS", "eos", "eosio_", "PUB_", "pub_", "PUB_K1_", "pub_k1_", "PUB_R1_", "SIG_", "sig_", "SIG_K1_",
                 "sig_r1_", "SIG_EOS"]


@pytest.mark.parametrize("parser", [pelk.Name, PublicKey, PrivateKey])
@pytest.mark.parametrize("start", PUBLIC_STARTS)
@pytest.mark.parametrize("key", [DEV_WIF, DEV_PVT_BODY])
def test_errors_about_a_key_behind_the_start_of_a_public_key_do_not_show_it(parser, start, key):
    with pytest.raises(ValueError) as raised:
        parser(start + key)
    for shown in shown_parts(raised.value):
        assert_shows_no_secret(shown)


@pytest.mark.parametrize(
    "parser, text, message",
    [
        (pelk.Name, DEV_WIF[:40], 'Name is longer than 13 characters: "<redacted>"'),
        (PublicKey, DEV_WIF[:40], "not crypto data: <redacted>"),
        (PublicKey, DEV_WIF[:20] + " " + DEV_WIF[20:], "not crypto data: <redacted>"),
        (PublicKey, "my key is " + DEV_PVT_BODY[:30] + ", " + DEV_PVT_BODY[30:], "not crypto data: <redacted>"),
    ],
)
def test_errors_do_not_quote_a_key_cut_short_or_broken_once(parser, text, message):
    with pytest.raises(ValueError) as raised:
        parser(text)
    assert str(raised.value) == message


@pytest.mark.parametrize(
    "parser, text, message",
    [
        (pelk.Name, DEV_PUB_LEGACY, f'Name is longer than 13 characters: "{DEV_PUB_LEGACY}"'),
        (pelk.Name, DEV_PUB_R1, f'Name is longer than 13 characters: "{DEV_PUB_R1}"'),
        (pelk.Name, DEV_SIGNATURE, f'Name is longer than 13 characters: "{DEV_SIGNATURE}"'),
        (PublicKey, DEV_SIGNATURE, f"not crypto data: {DEV_SIGNATURE}"),
        (PrivateKey, DEV_PUB_K1, f"not crypto data: {DEV_PUB_K1}"),
    ],
)
def test_errors_quote_public_keys_and_signatures_that_read_back(parser, text, message):
    with pytest.raises(ValueError) as raised:
        parser(text)
    assert str(raised.value) == message


@pytest.mark.parametrize("parser", [PrivateKey, PublicKey])
@pytest.mark.parametrize("text", [DEV_WIF[:20] + "\ud800" + DEV_WIF[20:], DEV_PVT_K1 + "\udfff\udfff"])
def test_text_with_lone_surrogate_raises_encode_error_without_the_rest_of_the_text(parser, text):
    with pytest.raises(UnicodeEncodeError) as raised:
        parser(text)
    error = raised.value
    assert error.__notes__ == ["while processing 'key'"]
    position = text.index("\ud800") if "\ud800" in text else text.index("\udfff")
    assert error.start == position
    assert error.object[error.start:error.end] == text[error.start:error.end]
    assert len(error.object) == len(text)
    assert "surrogates not allowed" in str(error)
    for shown in shown_parts(error):
        assert_shows_no_secret(shown)


# ---------------------------------------------------------------------------
# Arguments and the classes


@pytest.mark.parametrize(
    "call, message, notes",
    [
        (lambda: PublicKey(1), "'int' object is not an instance of 'str'", ["while processing 'key'"]),
        (lambda: PublicKey(b"PUB_K1_"), "'bytes' object is not an instance of 'str'", ["while processing 'key'"]),
        (lambda: PrivateKey(None), "'NoneType' object is not an instance of 'str'", ["while processing 'key'"]),
        (lambda: PrivateKey(bytes.fromhex(DEV_KEY_HEX)), "'bytes' object is not an instance of 'str'",
         ["while processing 'key'"]),
        (lambda: PublicKey(), "PublicKey() missing required argument 'key'", ["while processing 'key'"]),
        (lambda: PrivateKey(DEV_WIF, DEV_WIF), "PrivateKey() takes 1 positional argument but 2 were given", None),
        (lambda: PrivateKey(wif=DEV_WIF), "PrivateKey() got an unexpected keyword argument 'wif'", None),
        (lambda: PrivateKey(**{DEV_WIF: 1}), "PrivateKey() got an unexpected keyword argument '<redacted>'", None),
        (lambda: PrivateKey.eosio_dev(1), "eosio_dev() takes 0 positional arguments but 1 was given", None),
        (lambda: PrivateKey.eosio_dev().__bytes__(1), "__bytes__() takes 0 positional arguments but 1 was given",
         None),
    ],
)
def test_bad_arguments_raise_type_error(call, message, notes):
    with pytest.raises(TypeError) as raised:
        call()
    assert str(raised.value) == message
    assert getattr(raised.value, "__notes__", None) == notes


@pytest.mark.parametrize("cls", [PrivateKey, PublicKey])
def test_class_surface(cls):
    assert cls.__module__ == "pelk.crypto"
    assert cls.__bases__ == (object,)
    assert cls.__text_signature__ == "(key)"
    assert str(inspect.signature(cls)) == "(key)"
    assert cls.__bytes__.__text_signature__ == "($self)"
    with pytest.raises(TypeError):
        class Sub(cls):
            pass


def test_eosio_dev_is_a_static_method_without_parameters():
    assert PrivateKey.eosio_dev.__text_signature__ == "()"
    assert isinstance(inspect.getattr_static(PrivateKey, "eosio_dev"), staticmethod)


@pytest.mark.parametrize("make", [PrivateKey.eosio_dev, lambda: PublicKey(DEV_PUB_K1)])
def test_keys_compare_and_hash_by_identity(make):
    key = make()
    assert key == key
    assert key != make()
    assert hash(key) == hash(key)
    with pytest.raises(TypeError):
        key < make()
    with pytest.raises(AttributeError):
        key.value = 1


def test_submodule_classes_are_the_dotted_module_attributes():
    assert pelk.crypto.PrivateKey is PrivateKey
    assert pelk.crypto.PublicKey is PublicKey


@pytest.fixture(scope="module")
def failing_digest_contexts(tmp_path_factory):
    """A library to preload whose EVP_MD_CTX_new, libcrypto's allocation of a
    digest context, always fails."""
    library = tmp_path_factory.mktemp("preload") / "no_digest_contexts.so"
    subprocess.run(["cc", "-shared", "-fPIC", "-x", "c", "-", "-o", str(library)],
                   input="void *EVP_MD_CTX_new(void) { return 0; }\n", text=True, capture_output=True, check=True)
    return library


def test_a_digest_context_that_cannot_be_allocated_raises_memory_error(failing_digest_contexts):
    # After a preloaded sanitizer runtime, which must come first.
    preload = " ".join(filter(None, [os.environ.get("LD_PRELOAD"), str(failing_digest_contexts)]))
    output = run_python(f"""
        from pelk.crypto import PrivateKey, PublicKey
        for make in (lambda: PublicKey({DEV_PUB_K1!r}), PrivateKey.eosio_dev):
            try:
                make()
            except MemoryError as error:
                print(error)
    """, LD_PRELOAD=preload)
    assert output.splitlines() == [
        "cannot compute a checksum: libcrypto cannot compute RIPEMD160: out of memory",
        "cannot compute a checksum: libcrypto cannot compute SHA256: out of memory",
    ]
