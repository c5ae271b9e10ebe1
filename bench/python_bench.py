"""Benchmarks of the Python module, with the figures they are held to.

Run by bench/run, which gives the path of the C++ benchmark binary: signing
from Python is compared with the core's own signing of the same transaction.
Each figure is the best of several runs, in microseconds per call. Exits
with status 1 when a figure held to a limit went over it.
"""

import argparse
import functools
import inspect
import json
import os
import pathlib
import socket
import subprocess
import sys
import timeit
import types

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "support"))

from figures import exit_status, report  # noqa: E402
from http_test_server import ServerProcess  # noqa: E402

from pelk.api import APIClient  # noqa: E402
from pelk.chain import Action, Transaction  # noqa: E402
from pelk.crypto import PrivateKey  # noqa: E402
from pelk.crypto import PublicKey  # noqa: E402

TRANSFER = {"from": "alice", "to": "bob", "quantity": "1.0000 EOS", "memo": "hi"}
TRANSFER_ACTION = {"account": "eosio.token", "name": "transfer",
                   "authorization": [{"actor": "alice", "permission": "active"}], "data": TRANSFER}
# The chain information that links a transaction exactly as the core's
# signing benchmark sets it up: reference block 515 / 117835012, expiration
# 2024-01-01T00:02:00, the main network's chain id.
CHAIN_INFO = json.dumps({"chain_id": "aca376f206b8fc25a6ed44dbdc66547c36c6c33e3a119ffbeaef943642f0e906",
                         "last_irreversible_block_id": "00010203" + "ff" * 4 + "04050607" + "ee" * 20,
                         "head_block_time": "2024-01-01T00:00:00"})


def microseconds(function, number, repeat=7):
    return min(timeit.repeat(function, number=number, repeat=repeat)) / number * 1e6


def core_figure(bench_binary, name):
    """The core benchmark's best time per iteration, in microseconds."""
    out = subprocess.run([bench_binary, f"--benchmark_filter=^{name}$", "--benchmark_format=json",
                          "--benchmark_repetitions=7"], check=True, capture_output=True, text=True).stdout
    runs = [run for run in json.loads(out)["benchmarks"] if run["run_type"] == "iteration"]
    best = min(runs, key=lambda run: run["real_time"])
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[best["time_unit"]]
    return best["real_time"] * scale


def node_reply(rows):
    """A reply shaped like a node's table rows."""
    return json.dumps({"rows": [{"id": i, "owner": f"account{i % 9973}", "balance": f"{i}.0000 EOS",
                                 "memo": "a transfer memo", "flags": [True, False], "weight": i / 7,
                                 "permission": {"actor": "alice", "permission": "active"}}
                                for i in range(rows)], "more": False, "next_key": ""})


def raw_get(port, path):
    """The whole reply to a GET, read off a socket with nothing parsed: the
    server's and the transfer's share of a request."""
    with socket.create_connection(("127.0.0.1", port)) as connection:
        connection.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n".encode())
        while connection.recv(1 << 20):
            pass


def in_turns(*functions, number, repeat=7, turns=3):
    """The best of each function's figures, taken in turns, as other work on
    the machine comes and goes."""
    best = [float("inf")] * len(functions)
    for _ in range(turns):
        best = [min(b, microseconds(f, number, repeat)) for b, f in zip(best, functions)]
    return best


CODE_SIZE = 10 * 1024 * 1024


def setcode(code_hex):
    return Action("eosio", "setcode", ("eosio", "active"),
                  {"account": "eosio", "vmtype": 0, "vmversion": 0, "code": code_hex})


# Run in a fresh interpreter, so that the peak before making the action is
# what it holds then: the hex text, made in one piece. The peak is the
# process's own (VmHWM): ru_maxrss of a process just started counts the
# memory of the process that started it.
PEAK_OF_SETCODE = f"""
from pelk.chain import Action

def peak():
    with open("/proc/self/status") as status:
        return next(int(line.split()[1]) * 1024 for line in status if line.startswith("VmHWM:"))

{inspect.getsource(setcode)}
setcode("00")  # reads the registry's ABI
code_hex = "00ff1e2d" * ({CODE_SIZE} // 4)
before = peak()
action = setcode(code_hex)
print(peak() - before)
"""


def report_large_code():
    """An eosio::setcode action whose code is 10 MiB, against the
    interpreter's own hex conversions of the same data."""
    code = os.urandom(CODE_SIZE)
    code_hex = code.hex()
    action = setcode(code_hex)
    assert action.decode_data()["code"] == code_hex
    fromhex, make = in_turns(lambda: bytes.fromhex(code_hex), lambda: setcode(code_hex), number=1)
    to_hex, decode = in_turns(code.hex, action.decode_data, number=1)
    peak = subprocess.run([sys.executable, "-c", PEAK_OF_SETCODE], check=True, capture_output=True,
                          text=True).stdout
    print(f"eosio::setcode with {CODE_SIZE / 2**20:.0f} MiB of code, given as hex:")
    report("  Action(eosio, setcode, ..., dict)", make)
    report("  bytes.fromhex of the same text", fromhex)
    report("  ratio", make / fromhex, 1.5, unit="x")
    report("  Action.decode_data()", decode)
    report("  bytes.hex of the same data", to_hex)
    report("  ratio", decode / to_hex, 1.3, unit="x")
    report("  peak memory of making the action, per byte of code", int(peak) / CODE_SIZE, 3.0, unit="x")


# Each key in a text that holds no checksum to print with, and in one that
# holds it: (class, the first form's name and text, the second's).
KEY_TEXTS = [
    (PrivateKey, "WIF", "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3",
     "PVT_K1_", "PVT_K1_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzMqUt3V"),
    (PublicKey, "EOS", "EOS6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5GDW5CV",
     "PUB_K1_", "PUB_K1_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5BoDq63"),
]


def report_key_texts():
    """The development key and its public key, each read from both of its
    texts in turns: reading the first takes no checksum for printing. Then
    printing the key read from WIF, which takes it."""
    print("keys read from their texts:")
    for cls, bare_form, bare, checked_form, checked in KEY_TEXTS:
        from_bare, from_checked = in_turns(functools.partial(cls, bare), functools.partial(cls, checked),
                                           number=20000)
        report(f"  {cls.__name__}({bare_form} text)", from_bare)
        report(f"  {cls.__name__}({checked_form} text)", from_checked)
        report("  ratio", from_bare / from_checked, 1.1, unit="x")
    key = PrivateKey(KEY_TEXTS[0][2])
    report("  str() of the PrivateKey read from WIF", microseconds(lambda: str(key), 20000))


def report_large_mapping():
    """Action data of 40,000 members, from a dict and from a mapping that is
    not one; the converter looks for repeated keys only in the mapping."""
    data = dict(TRANSFER, **{f"extra{i}": i for i in range(40000)})
    mapping = types.MappingProxyType(data)
    from_dict, from_mapping = in_turns(lambda: Action("eosio.token", "transfer", ("alice", "active"), data),
                                       lambda: Action("eosio.token", "transfer", ("alice", "active"), mapping),
                                       number=3)
    print("a transfer's data with 40,000 more members:")
    report("  Action(...) from a dict", from_dict)
    report("  Action(...) from a types.MappingProxyType of it", from_mapping)
    report("  ratio", from_mapping / from_dict, 5.0, unit="x")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--core-bench", required=True, help="the C++ benchmark binary, pelk_bench")
    args = parser.parse_args()

    action = Action("eosio.token", "transfer", ("alice", "active"), TRANSFER)
    report("Action(eosio.token, transfer, (alice, active), transfer dict)",
           microseconds(lambda: Action("eosio.token", "transfer", ("alice", "active"), TRANSFER), 20000), 1.5)
    report("Action.decode_data() of the transfer", microseconds(action.decode_data, 20000), 2.0)
    one_transfer = {"actions": [TRANSFER_ACTION]}
    report("Transaction(dict with one transfer) and bytes()",
           microseconds(lambda: bytes(Transaction(one_transfer)), 20000), 5.0)
    report_large_mapping()
    report_large_code()
    report_key_texts()

    with ServerProcess() as server:
        server.script("/v1/chain/get_info", body=CHAIN_INFO)
        tx = Transaction({"actions": [TRANSFER_ACTION] * 3})
        tx.link(APIClient(server.url))
        key = PrivateKey.eosio_dev()
        # Taken in turns, the best of each, as other work on the machine
        # comes and goes.
        python_sign = core_sign = float("inf")
        for _ in range(3):
            python_sign = min(python_sign, microseconds(lambda: tx.sign(key), 500, repeat=15))
            core_sign = min(core_sign, core_figure(args.core_bench, "BM_TransactionSignThreeTransfers"))
        report("Transaction.sign, three transfers", python_sign)
        report("  the core's Transaction::sign of the same", core_sign)
        report("  ratio", python_sign / core_sign, 1.1, unit="x")

        text = node_reply(5000)
        server.script("/v1/chain/get_table_rows", body=text)
        client = APIClient(server.url)
        assert client.get("/v1/chain/get_table_rows") == json.loads(text)
        get = microseconds(lambda: client.get("/v1/chain/get_table_rows"), 20, repeat=15)
        transfer = microseconds(lambda: raw_get(server.port, "/v1/chain/get_table_rows"), 20, repeat=15)
        loads = microseconds(lambda: json.loads(text), 20, repeat=15)
        print(f"a node's reply of {len(text) / 1e6:.2f} MB:")
        report("  APIClient.get", get)
        report("  the server and the transfer (a raw socket read)", transfer)
        report("  json.loads of the same text", loads)
        report("  ratio (get - server and transfer) / json.loads", (get - transfer) / loads, 1.5, unit="x")
    sys.exit(exit_status())


if __name__ == "__main__":
    main()
