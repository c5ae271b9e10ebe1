"""A first look at pelk: an action built from a dict, a transaction signed
with the development key, and a push to a local node when one is running."""

import json
import subprocess
import sys

import pelk
from pelk.chain import Action, Transaction, push_action
from pelk.crypto import PrivateKey

print(f"pelk {pelk.__version__}")

# An action from a dict: the data is encoded through the built-in ABI of the
# contract eosio.token, and decoded back the same way.
transfer = {"from": "alice", "to": "bob", "quantity": "1.0000 EOS", "memo": "hello"}
action = Action("eosio.token", "transfer", ("alice", "active"), transfer)
print(action)                   # <pelk.Action: eosio.token::transfer(...) [alice@active]>
print(action.data.hex())        # the packed transfer
print(action.decode_data())     # the dict again

# A transaction from a dict, linked to a node (which gives it the chain id,
# a reference block and an expiration), then signed.
tx = Transaction({"actions": [action.to_dict()]})

# A stand-in for a node, in a child process: it answers only the chain
# information that linking asks for. (pelk holds the interpreter lock while
# it waits for a reply, so the stand-in cannot be a thread of this process.)
STAND_IN = """
import http.server, json
INFO = {"chain_id": "aca376f206b8fc25a6ed44dbdc66547c36c6c33e3a119ffbeaef943642f0e906",
        "last_irreversible_block_id": "0000000a" + "00" * 4 + "01020304" + "00" * 20,
        "head_block_time": "2024-01-01T00:00:00.000"}
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = json.dumps(INFO).encode()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
"""


def node_is_running(client):
    try:
        client.get("/v1/chain/get_info")
        return True
    except (RuntimeError, ValueError):
        return False


key = PrivateKey.eosio_dev()
print(repr(key))                # <pelk.PrivateKey: <redacted>>
if node_is_running(pelk.local):
    tx.link(pelk.local)
else:
    with subprocess.Popen([sys.executable, "-c", STAND_IN], stdout=subprocess.PIPE, text=True) as stand_in:
        try:
            tx.link(pelk.api.APIClient(f"http://127.0.0.1:{stand_in.stdout.readline().strip()}"))
        finally:
            stand_in.kill()
signed = tx.sign(key)
body = signed.to_dict()         # what the node's push endpoint takes
print("packed transaction:", body["packed_trx"])
print("signature:", body["signatures"][0])
print("data decoded back:", json.dumps(tx.actions[0].decode_data()))

# One call does it all on a running node: build, link, sign, send, and
# report the node's refusal as ValueError.
if node_is_running(pelk.local):
    try:
        push_action(pelk.local, "eosio", key, "eosio.token", "transfer",
                    {"from": "eosio", "to": "eosio", "quantity": "0.0001 SYS", "memo": "from pelk"})
        print("pushed to", pelk.local)
    except ValueError as error:
        print(f"the node refused: {error}")
else:
    print("no node runs at pelk.local:", pelk.local)
