"""Transaction, SignedTransaction and push_action of pelk.chain, linked to and
sent through the local test server."""

import hashlib
import inspect
import json
import struct

import pytest

import reference_k1
from helpers import TRANSFER, TRANSFER_DATA, name_bytes
from pelk.api import APIClient
from pelk.chain import Action, SignedTransaction, Transaction, push_action
from pelk.crypto import PrivateKey
from pelk.time import TimePointSec

CHAIN_ID = "aca376f206b8fc25a6ed44dbdc66547c36c6c33e3a119ffbeaef943642f0e906"
# Block number bytes 00 01 02 03, prefix bytes (8 to 11) 04 05 06 07.
BLOCK_ID = "00010203" + "ffffffff" + "04050607" + "ee" * 20
HEAD_BLOCK_TIME = "2024-01-01T00:00:00"
EXPIRATION = 1704067200 + 120
DEV_PVT_R1 = "PVT_R1_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzRhKUXU"

TRANSFER_ACTION = {"account": "eosio.token", "name": "transfer",
                   "authorization": [{"actor": "alice", "permission": "active"}], "data": TRANSFER}


def chain_info(block_id=BLOCK_ID, chain_id=CHAIN_ID, head_block_time=HEAD_BLOCK_TIME):
    return json.dumps({"server_version": "x", "chain_id": chain_id, "head_block_num": 66051,
                       "last_irreversible_block_id": block_id, "head_block_time": head_block_time})


def packed_transfer_transaction(expiration, ref_block_num, ref_block_prefix):
    """The binary form of a transaction holding the one transfer, by hand."""
    action = (name_bytes("eosio.token") + name_bytes("transfer") + b"\x01" + name_bytes("alice")
              + name_bytes("active") + bytes([len(TRANSFER_DATA)]) + TRANSFER_DATA)
    header = struct.pack("<IHI", expiration, ref_block_num, ref_block_prefix) + b"\x00\x00\x00"
    return header + b"\x00" + b"\x01" + action + b"\x00"


def test_class_surfaces():
    assert Transaction.__module__ == SignedTransaction.__module__ == push_action.__module__ == "pelk.chain"
    assert str(inspect.signature(Transaction)) == "(tx)"
    assert Transaction.link.__text_signature__ == "($self, client)"
    assert SignedTransaction.send.__text_signature__ == "($self)"
    assert SignedTransaction.__doc__ == ""
    assert push_action.__text_signature__ == "(client, actor, signing_key, contract, action, args)"
    with pytest.raises(TypeError):
        SignedTransaction()
    for cls in (Transaction, SignedTransaction):
        with pytest.raises(TypeError):
            type("Sub", (cls,), {})


def test_the_empty_transaction():
    tx = Transaction({})
    assert (tx.ref_block_num, tx.ref_block_prefix, tx.max_net_usage_words, tx.max_cpu_usage_ms, tx.delay_sec) == \
        (0, 0, 0, 0, 0)
    assert (tx.actions, tx.context_free_actions, tx.transaction_extensions) == ([], [], [])
    assert str(tx.expiration) == "1970-01-01T00:00:00.000"
    assert repr(tx) == str(tx) == "<pelk.Transaction: []>"
    assert bytes(tx) == bytes(16)


def test_transactions_compare_and_hash_by_identity():
    a, b = Transaction({}), Transaction({})
    assert a != b and a == a
    assert {a: 1, b: 2}[a] == 1


def test_a_transaction_from_a_dict():
    extension = (1, "0a0b")
    tx = Transaction({"expiration": "2024-01-01T00:02:00", "ref_block_num": "0x0203", "ref_block_prefix": 117835012,
                      "max_net_usage_words": 7, "max_cpu_usage_ms": "16", "delay_sec": 3,
                      "context_free_actions": [dict(TRANSFER_ACTION, data="01")], "actions": [TRANSFER_ACTION],
                      "transaction_extensions": [extension]})
    assert isinstance(tx.expiration, TimePointSec) and tx.expiration == "2024-01-01T00:02:00.000"
    assert (tx.ref_block_num, tx.ref_block_prefix, tx.max_net_usage_words, tx.max_cpu_usage_ms, tx.delay_sec) == \
        (0x0203, 117835012, 7, 16, 3)
    assert tx.actions == [TRANSFER_ACTION] and all(isinstance(a, Action) for a in tx.actions)
    assert tx.context_free_actions[0].data == b"\x01"
    assert tx.transaction_extensions == [(1, b"\x0a\x0b")]
    assert tx.actions is not tx.actions and tx.actions == tx.actions
    as_dict = tx.to_dict()
    assert list(as_dict) == ["expiration", "ref_block_num", "ref_block_prefix", "max_net_usage_words",
                             "max_cpu_usage_ms", "delay_sec", "context_free_actions", "actions",
                             "transaction_extensions"]
    assert as_dict["expiration"] == "2024-01-01T00:02:00.000"
    assert as_dict["actions"] == [dict(TRANSFER_ACTION, data=TRANSFER_DATA.hex())]
    assert as_dict["transaction_extensions"] == [extension]
    shown = f"Action(eosio.token::transfer [alice@active] data={TRANSFER_DATA.hex()})"
    assert repr(tx) == f"<pelk.Transaction: [{shown}]>"
    assert repr(Transaction({"actions": [TRANSFER_ACTION] * 2})) == f"<pelk.Transaction: [{shown}, {shown}]>"


@pytest.mark.parametrize("tx, exception, message", [
    ({"chain_id": CHAIN_ID}, ValueError, "unknown field: 'chain_id'"),
    ([], ValueError, "cannot convert field to required target type"),
    ({"x": b"\x01"}, Exception, "invalid type: byte array, expected any valid JSON value"),
    # Members are read in their order: the first bad one is reported.
    ({"ref_block_num": 65536, "chain_id": 1}, ValueError, "cannot convert field to required target type"),
    ({"chain_id": 1, "ref_block_num": 65536}, ValueError, "unknown field: 'chain_id'"),
    ({"actions": {}}, ValueError,
     "invalid action: Invalid value: cannot create Vec<Action> from JSON value that is not an array"),
    ({"transaction_extensions": [[70000, ""]]}, ValueError, "could not match JSON object to transaction"),
])
def test_transaction_failures(tx, exception, message):
    with pytest.raises(Exception) as raised:
        Transaction(tx)
    assert type(raised.value) is exception
    assert str(raised.value).startswith(message)


def test_sign_needs_a_link_and_link_needs_a_client():
    tx = Transaction({"actions": [TRANSFER_ACTION]})
    with pytest.raises(ValueError, match="^unlinked transaction: cannot sign transaction$"):
        tx.sign(PrivateKey.eosio_dev())
    with pytest.raises(TypeError) as raised:
        tx.link("http://127.0.0.1:8888")
    assert raised.value.__notes__ == ["while processing 'client'"]
    assert bytes(tx) == bytes(Transaction({"actions": [TRANSFER_ACTION]}))
    with pytest.raises(TypeError):
        tx.sign(key=str(PrivateKey.eosio_dev()))


# Reference blocks whose signatures take a different number of retries.
REFERENCE_BLOCKS = ["00010203ffffffff04050607" + "ee" * 20] + [
    f"{n:08x}" + "00" * 4 + f"{n * 7919:08x}" + "11" * 20 for n in (1, 2, 3, 4, 5, 6)]


def test_link_sign_and_send_give_the_exact_packed_transaction_and_signature(node, client):
    key = PrivateKey.eosio_dev()
    secret = bytes(key)[1:]
    retries = []
    for block_id in REFERENCE_BLOCKS:
        node.reset()
        node.script("/v1/chain/get_info", body=chain_info(block_id=block_id))
        node.script("/v1/chain/push_transaction", body='{"transaction_id": "ab", "processed": {}}')
        tx = Transaction({"actions": [TRANSFER_ACTION]})
        assert tx.link(client) is None
        block = bytes.fromhex(block_id)
        ref_block_num = int.from_bytes(block[2:4], "big")
        ref_block_prefix = int.from_bytes(block[8:12], "little")
        assert (tx.ref_block_num, tx.ref_block_prefix) == (ref_block_num, ref_block_prefix)
        assert tx.expiration == "2024-01-01T00:02:00.000"

        signed = tx.sign(key)
        packed = packed_transfer_transaction(EXPIRATION, ref_block_num, ref_block_prefix)
        assert bytes(tx) == packed
        digest = hashlib.sha256(bytes.fromhex(CHAIN_ID) + packed + bytes(32)).digest()
        expected_signature, retry_count = reference_k1.sign(secret, digest)
        retries.append(retry_count)
        body = signed.to_dict()
        assert list(body) == ["signatures", "compression", "packed_context_free_data", "packed_trx"]
        assert body["compression"] is False and body["packed_context_free_data"] == ""
        assert body["packed_trx"] == packed.hex()
        [signature] = body["signatures"]
        assert reference_k1.signature_bytes(signature) == expected_signature

        assert signed.send() == {"transaction_id": "ab", "processed": {}}
        get_info, push = node.requests()
        assert (get_info["method"], get_info["path"]) == ("GET", "/v1/chain/get_info")
        assert (push["method"], push["path"]) == ("POST", "/v1/chain/push_transaction")
        assert json.loads(push["body"]) == body
    # Both roads of the signing were taken: the first attempt, and retries.
    assert 0 in retries and max(retries) > 0


def test_sign_leaves_the_transaction_as_it_was(node, client):
    node.script("/v1/chain/get_info", body=chain_info())
    tx = Transaction({"actions": [TRANSFER_ACTION]})
    tx.link(client)
    first, second = tx.sign(PrivateKey.eosio_dev()), tx.sign(PrivateKey.eosio_dev())
    assert first is not second and first.to_dict() == second.to_dict()


def test_a_signed_transaction_shows_no_signature_and_no_key(node, client):
    node.script("/v1/chain/get_info", body=chain_info())
    tx = Transaction({"actions": [TRANSFER_ACTION]})
    tx.link(client)
    key = PrivateKey.eosio_dev()
    signed = tx.sign(key)
    shown = repr(signed)
    assert shown == str(signed)
    assert shown.startswith("<pelk.SignedTransaction: Transaction { expiration: ")
    assert f'client: Some(APIClient {{ endpoint: "{node.url}"' in shown
    chain_id_bytes = ", ".join(str(b) for b in bytes.fromhex(CHAIN_ID))
    assert f"chain_id: Some(Checksum256([{chain_id_bytes}]))" in shown
    secret = bytes(key)[1:]
    signature = signed.to_dict()["signatures"][0]
    secrets = [signature, signature[7:27], str(key), secret.hex(), ", ".join(str(b) for b in secret[:8])]
    assert not any(secret in shown for secret in secrets)


def test_a_signed_transaction_shows_its_clients_endpoint_without_the_password(node):
    node.script("/v1/chain/get_info", body=chain_info())
    tx = Transaction({})
    tx.link(APIClient(node.url.replace("://", "://user:pass@")))
    shown = repr(tx.sign(PrivateKey.eosio_dev()))
    assert f'client: Some(APIClient {{ endpoint: "{node.url.replace("://", "://user:***@")}"' in shown
    assert "pass" not in shown


def test_a_key_that_cannot_sign_raises_value_error_without_the_key(node, client):
    node.script("/v1/chain/get_info", body=chain_info())
    tx = Transaction({})
    tx.link(client)
    key = PrivateKey(DEV_PVT_R1)
    with pytest.raises(ValueError) as raised:
        tx.sign(key)
    assert str(raised.value).startswith("could not sign transaction")
    assert str(key) not in str(raised.value) and bytes(key)[1:].hex() not in str(raised.value).lower()


@pytest.mark.parametrize("info, message, kept", [
    (chain_info(block_id=5), "Nodeos error: chain info 'last_irreversible_block_id' is not a string", False),
    (chain_info(chain_id="xyz"), "invalid chain id: xyz", True),
    (chain_info(head_block_time=5), "Nodeos error: chain info 'head_block_time' is not a string", True),
])
def test_link_failures_raise_runtime_error_and_keep_what_was_stored(node, client, info, message, kept):
    node.script("/v1/chain/get_info", body=info)
    tx = Transaction({})
    with pytest.raises(RuntimeError) as raised:
        tx.link(client)
    assert str(raised.value).startswith(message)
    assert (tx.ref_block_num == 0x0203) is kept
    assert str(tx.expiration) == "1970-01-01T00:00:00.000"


def test_a_transaction_whose_link_failed_after_the_chain_id_signs_but_cannot_send(node, client):
    node.script("/v1/chain/get_info", body=chain_info(head_block_time=5))
    tx = Transaction({})
    with pytest.raises(RuntimeError):
        tx.link(client)
    signed = tx.sign(PrivateKey.eosio_dev())
    with pytest.raises(RuntimeError, match="^unlinked transaction: cannot send transaction$"):
        signed.send()


def test_link_to_an_unreachable_node():
    with pytest.raises(RuntimeError) as raised:
        Transaction({}).link(APIClient("http://127.0.0.1:1"))
    first_line, details = str(raised.value).split("\n")
    assert first_line == "network error: cannot get chain info"
    assert details.startswith("details: io: ")


def test_send_reports_a_refusal_with_runtime_error(node, client):
    node.script("/v1/chain/get_info", body=chain_info())
    node.script("/v1/chain/push_transaction", status=500, body='{"error": {"what": "no"}}')
    tx = Transaction({})
    tx.link(client)
    signed = tx.sign(PrivateKey.eosio_dev())
    with pytest.raises(RuntimeError) as raised:
        signed.send()
    body = json.dumps(signed.to_dict(), separators=(",", ":"))
    assert str(raised.value) == (f"network error: Could not push transaction: {body}\n"
                                 'details: http status: 500 - error: {"what":"no"}: '
                                 'http status: 500 - error: {"what":"no"}')


# ---------------------------------------------------------------------------
# push_action


def push(client, actor="alice", contract="eosio.token", action="transfer", args=TRANSFER):
    return push_action(client, actor, PrivateKey.eosio_dev(), contract, action, args)


def test_push_action_links_signs_and_sends_one_action(node, client):
    node.script("/v1/chain/get_info", body=chain_info())
    node.script("/v1/chain/push_transaction",
                body='{"transaction_id": "ab", "processed": {"action_traces": [{"console": "hi", '
                     '"inline_traces": []}]}}')
    assert push(client) is None
    get_info, sent = node.requests()
    assert get_info["path"] == "/v1/chain/get_info"
    body = json.loads(sent["body"])
    packed = packed_transfer_transaction(EXPIRATION, 0x0203, 0x07060504)
    assert body["packed_trx"] == packed.hex()
    digest = hashlib.sha256(bytes.fromhex(CHAIN_ID) + packed + bytes(32)).digest()
    expected, _ = reference_k1.sign(bytes(PrivateKey.eosio_dev())[1:], digest)
    assert [reference_k1.signature_bytes(s) for s in body["signatures"]] == [expected]


def test_push_action_takes_no_unasked_reply_for_the_nodes_answer(node, client):
    # The node writes a second reply nobody asked for after get_info's, which
    # is longer than one read of the client: it waits in the idle connection.
    info = chain_info()
    unasked = "HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n%s" % (len(info), info)
    node.script("/v1/chain/get_info", body=info[:-1] + ', "padding": "%s"}' % ("x" * 65536), unasked=unasked)
    node.script("/v1/chain/push_transaction", body='{"transaction_id": "ab", "processed": {"action_traces": []}}')
    assert push(client) is None
    assert [request["path"] for request in node.requests()] == ["/v1/chain/get_info", "/v1/chain/push_transaction"]


@pytest.mark.parametrize("status, reply, message", [
    (500, '{"error": {"what": "W", "details": [{"message": "M"}]}}', 'Nodeos error: "W"\n"M"'),
    (200, '{"error": {}}', "Nodeos error: null\nnull"),
    (200, '{"processed": {"action_traces": [{"console": "hi"}]}}', "Nodeos error: malformed trace"),
    (200, '{"processed": {"action_traces": [{"console": 5, "inline_traces": []}]}}',
     "Nodeos error: malformed trace"),
    (200, '{"code": 1}', 'Nodeos error: Unhandled case!! {\n  "code": 1\n}'),
    # A key pasted into a memo and echoed in the node's assertion message.
    (500, '{"error": {"what": "assertion failure", "details": [{"message": "assertion failure with message: '
          '5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3"}]}}',
     'Nodeos error: "assertion failure"\n"<redacted>"'),
    # The same key broken by a blank, in the refusal and in an unhandled reply.
    (500, '{"error": {"what": "assertion failure", "details": [{"message": "assertion failure with message: '
          '5KQwrPbwdL6PhXujxW37F SSQZ1JiwsST4cqQzDeyXtP79zkvFD3"}]}}',
     'Nodeos error: "assertion failure"\n"<redacted>"'),
    (200, '{"memo": "5KQwrPbwdL6PhXujxW37F SSQZ1JiwsST4cqQzDeyXtP79zkvFD3"}',
     'Nodeos error: Unhandled case!! {\n  "memo": "<redacted>"\n}'),
])
def test_push_action_judges_the_reply_by_its_content(node, client, status, reply, message):
    node.script("/v1/chain/get_info", body=chain_info())
    node.script("/v1/chain/push_transaction", status=status, body=reply)
    with pytest.raises(ValueError) as raised:
        push(client)
    assert type(raised.value) is ValueError
    assert str(raised.value) == message


def test_push_action_quotes_a_huge_reply_only_up_to_a_limit(node, client):
    # 200,000 arrays nested 100 deep: some 40 MB as pretty JSON.
    tower = "[" * 100 + "]" * 100
    node.script("/v1/chain/get_info", body=chain_info())
    node.script("/v1/chain/push_transaction", body='{"arrays": [' + ",".join([tower] * 2000) + "]}")
    with pytest.raises(ValueError) as raised:
        push(client)
    message = str(raised.value)
    assert message.startswith('Nodeos error: Unhandled case!! {\n  "arrays": [\n    [\n      [')
    assert message.endswith("\n... (cut)")
    assert len(message) == len("Nodeos error: Unhandled case!! ") + 64 * 1024


@pytest.mark.parametrize("arguments, exception, message", [
    (dict(actor="abcdefghijklmn"), ValueError, 'Name is longer than 13 characters: "abcdefghijklmn"'),
    (dict(action="A"), ValueError, 'Name not properly normalized (given name: "A", normalized: "")'),
    (dict(actor="abcdefghijklmn", args={"x": bytearray()}), TypeError,
     "unexpected type: 'bytearray' object is not an instance of 'bytes'"),
    (dict(contract="nosuch"), ValueError, "invalid action: ABI error: unknown ABI with name: 'nosuch'"),
    (dict(args={"from": "alice"}), ValueError, "invalid action: ABI error: "),
])
def test_push_action_failures_before_any_request(node, client, arguments, exception, message):
    with pytest.raises(Exception) as raised:
        push(client, **arguments)
    assert type(raised.value) is exception
    assert str(raised.value).startswith(message)
    assert node.requests() == []


def test_push_action_raises_value_error_for_a_failed_link():
    with pytest.raises(ValueError, match="^network error: cannot get chain info\ndetails: io: "):
        push(APIClient("http://127.0.0.1:1"))


def test_push_action_argument_types(client):
    with pytest.raises(TypeError) as raised:
        push_action("http://x", "alice", PrivateKey.eosio_dev(), "eosio.token", "transfer", {})
    assert raised.value.__notes__ == ["while processing 'client'"]
    with pytest.raises(TypeError) as raised:
        push_action(client, "alice", str(PrivateKey.eosio_dev()), "eosio.token", "transfer", {})
    assert raised.value.__notes__ == ["while processing 'signing_key'"]
    assert str(PrivateKey.eosio_dev()) not in str(raised.value)
