// Embeds the interpreter twice in one process: each round starts it, imports
// pelk from the directory given as the one argument, uses the module and
// finalizes the interpreter. The second round must find nothing the module
// kept from the first, whose objects died with it.

#include <Python.h>

#include <stdio.h>

// The top module and a submodule class, a class made by another (the
// permission level inside the action), the converter reading a dict (and, for
// the memo, a Sequence that is no list and an int beyond 128 bits: both kept
// objects of the converter), the datetime C API, and the core's errors raised
// as ValueError.
static const char kUse[] =
    "import collections, datetime, pelk\n"
    "assert str(pelk.Name('eosio')) == 'eosio' and pelk.__version__\n"
    "transfer = {'from': 'alice', 'to': 'bob', 'quantity': '1.0000 EOS', 'memo': 'hi'}\n"
    "action = pelk.chain.Action('eosio.token', 'transfer', ('alice', 'active'), transfer)\n"
    "assert action.decode_data() == transfer\n"
    "assert action.authorization == [pelk.chain.PermissionLevel('alice', 'active')]\n"
    "for memo, kind in ((collections.UserList(['hi']), ValueError), (2 ** 130, OverflowError)):\n"
    "    try:\n"
    "        pelk.chain.Action('eosio.token', 'transfer', ('alice', 'active'), dict(transfer, memo=memo))\n"
    "    except kind:\n"
    "        pass\n"
    "    else:\n"
    "        raise AssertionError(f'no {kind.__name__} for the memo {memo!r}')\n"
    "assert pelk.time.TimePoint(datetime.datetime(2024, 1, 1)) == '2024-01-01T00:00:00.000'\n"
    "try:\n"
    "    pelk.Name('a.')\n"
    "except ValueError as error:\n"
    "    assert str(error).startswith('Name not properly normalized'), error\n"
    "else:\n"
    "    raise AssertionError('no ValueError for the name a.')\n";

// One round; 0 when pelk was imported and used.
static int round_trip(const char* module_dir) {
  Py_InitializeEx(0);
  PyObject* path = PySys_GetObject("path");
  PyObject* dir = PyUnicode_DecodeFSDefault(module_dir);
  int failed = path == NULL || dir == NULL || PyList_Insert(path, 0, dir) < 0;
  Py_XDECREF(dir);
  if (failed) PyErr_Print();
  // PyRun_SimpleString prints the traceback itself.
  failed = failed || PyRun_SimpleString(kUse) != 0;
  return Py_FinalizeEx() < 0 || failed;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s MODULE_DIR\n", argv[0]);
    return 2;
  }
  for (int round = 1; round <= 2; ++round) {
    if (round_trip(argv[1]) != 0) {
      fprintf(stderr, "round %d failed\n", round);
      return 1;
    }
  }
  return 0;
}
