import collections.abc
import os
import struct
import subprocess
import sys
import textwrap

import pelk


def run_python(program, **environment):
    """Runs program in a fresh interpreter that finds this pelk, with the
    variables of environment added; returns its stdout."""
    env = dict(os.environ, PYTHONPATH=os.path.dirname(pelk.__file__), **environment)
    done = subprocess.run([sys.executable, "-c", textwrap.dedent(program)], env=env,
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    return done.stdout


TRANSFER = {"from": "alice", "to": "bob", "quantity": "1.0000 EOS", "memo": "hi"}


def name_bytes(text):
    return bytes(pelk.Name(text))


# The transfer's data, field by field: two names, the asset (amount, then
# precision and code), the memo with its length.
TRANSFER_DATA = (name_bytes("alice") + name_bytes("bob") + struct.pack("<q", 10000) + b"\x04EOS\x00\x00\x00\x00"
                 + b"\x02hi")


class Map(collections.abc.Mapping):
    """A mapping that is not a dict, over the items given."""

    def __init__(self, items):
        self.items = dict(items)

    def __getitem__(self, key):
        return self.items[key]

    def __iter__(self):
        return iter(self.items)

    def __len__(self):
        return len(self.items)
