import json

import pytest

from pelk.abi import ABI

TOKEN = {
    "version": "eosio::abi/1.2",
    "structs": [{"name": "transfer", "base": "", "fields": [
        {"name": "from", "type": "name"}, {"name": "to", "type": "name"},
        {"name": "quantity", "type": "asset"}, {"name": "memo", "type": "string"}]}],
    "actions": [{"name": "transfer", "type": "transfer", "ricardian_contract": ""}],
}


def test_a_valid_definition_shows_its_tables():
    abi = ABI(json.dumps(TOKEN))
    text = repr(abi)
    assert text.startswith("<pelk.abi.ABI: ABI { typedefs: ")
    assert text.endswith(">")
    assert 'Field { name: "quantity", type_: "asset" }' in text
    assert str(abi) == text


def test_keyword_argument_and_identity_semantics():
    abi = ABI(abi_definition=json.dumps(TOKEN))
    assert abi == abi
    assert abi != ABI(json.dumps(TOKEN))
    hash(abi)  # no equality, so hashed by identity


@pytest.mark.parametrize("text, message", [
    ("", "cannot deserialize ABIDefinition from JSON: EOF while parsing a value at line 1 column 0"),
    ("{}", "cannot deserialize ABIDefinition from JSON: missing field `version` at line 1 column 2"),
    ('{"version": "eosio::abi/2.0"}', 'unsupported ABI version: "eosio::abi/2.0"'),
    # A private key given in the place of the version or of a type is not quoted.
    ('{"version": "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3"}', 'unsupported ABI version: "<redacted>"'),
    ('{"version": "eosio::abi/1.1", "structs": [{"name": "s", "base": "", "fields": '
     '[{"name": "f", "type": "PVT_K1_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzMqUt3V"}]}]}',
     "integrity error: invalid type used in field 's::f': `<redacted>`"),
])
def test_a_bad_definition_raises_value_error_with_the_whole_chain(text, message):
    with pytest.raises(ValueError) as caught:
        ABI(text)
    assert str(caught.value) == message


def test_argument_errors():
    with pytest.raises(TypeError) as caught:
        ABI(5)
    assert caught.value.__notes__ == ["while processing 'abi_definition'"]
    with pytest.raises(TypeError):
        ABI()
    with pytest.raises(TypeError):
        class Derived(ABI):
            pass
