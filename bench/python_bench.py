"""Benchmarks of the Python module, with the figures they are held to.

Run by bench/run, which gives the path of the C++ benchmark binary: signing
from Python is compared with the core's own signing of the same transaction.
Each figure is the best of several runs, in microseconds per call.
"""

import argparse
import json
import pathlib
import socket
import subprocess
import sys
import timeit

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "support"))

from http_test_server import ServerProcess  # noqa: E402

from pelk.api import APIClient  # noqa: E402
from pelk.chain import Action, Transaction  # noqa: E402
from pelk.crypto import PrivateKey  # noqa: E402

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


def report(name, figure, limit=None, unit="us"):
    verdict = "" if limit is None else ("  ok" if figure <= limit else f"  OVER {limit}")
    print(f"{name:<62} {figure:10.3f} {unit}{verdict}")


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


if __name__ == "__main__":
    main()
