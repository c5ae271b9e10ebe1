// Embeds the interpreter twice in one process: each round starts it, imports
// pelk from the directory given as the one argument, uses the module and
// finalizes the interpreter. The second round must find nothing the module
// kept from the first, whose objects died with it: each round watches the
// objects the module keeps through weak references, and fails when one of
// them outlives its interpreter.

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

// The objects the module keeps that weak references can watch, by the name
// kept: its submodules, every class, and the Sequence and Mapping classes
// that the converter looked up. (Its ints cannot be watched.)
static const char kKept[] =
    "import collections.abc\n"
    "submodules = [getattr(pelk, name) for name in ('abi', 'api', 'chain', 'crypto', 'time')]\n"
    "kept = submodules + [pelk.Name] + [collections.abc.Sequence, collections.abc.Mapping]\n"
    "kept += [item for module in submodules for item in vars(module).values() if isinstance(item, type)]\n";

// How many watched objects of the round have died.
static Py_ssize_t died;

static PyObject* count_death(PyObject* self, PyObject* reference) {
  (void)self;
  (void)reference;
  ++died;
  Py_RETURN_NONE;
}

static PyMethodDef count_death_def = {"count_death", count_death, METH_O, NULL};

// The weak references of each round. They are never released: they must
// outlive the interpreter to see what outlives it.
static PyObject* watchers[2];

// A weak reference to each object of kept, whose death counts in died, in
// the list *references; the number watched, or -1 on failure.
static Py_ssize_t watch_kept(PyObject** references) {
  PyObject* main_module = PyImport_AddModule("__main__");
  PyObject* kept = main_module == NULL ? NULL : PyObject_GetAttrString(main_module, "kept");
  PyObject* callback = PyCFunction_New(&count_death_def, NULL);
  *references = PyList_New(0);
  Py_ssize_t watched = kept == NULL || callback == NULL || *references == NULL ? -1 : PyList_Size(kept);
  for (Py_ssize_t i = 0; i < watched; ++i) {
    PyObject* reference = PyWeakref_NewRef(PyList_GET_ITEM(kept, i), callback);
    if (reference == NULL || PyList_Append(*references, reference) < 0) watched = -1;
    Py_XDECREF(reference);
  }
  Py_XDECREF(kept);
  Py_XDECREF(callback);
  if (watched < 0) PyErr_Print();
  return watched;
}

// One round; 0 when pelk was imported and used and everything it kept died
// with the interpreter.
static int round_trip(const char* module_dir, PyObject** references) {
  Py_InitializeEx(0);
  PyObject* path = PySys_GetObject("path");
  PyObject* dir = PyUnicode_DecodeFSDefault(module_dir);
  int failed = path == NULL || dir == NULL || PyList_Insert(path, 0, dir) < 0;
  Py_XDECREF(dir);
  if (failed) PyErr_Print();
  // PyRun_SimpleString prints the traceback itself.
  failed = failed || PyRun_SimpleString(kUse) != 0 || PyRun_SimpleString(kKept) != 0;
  died = 0;
  const Py_ssize_t watched = failed ? 0 : watch_kept(references);
  failed = failed || watched < 0;
  failed = Py_FinalizeEx() < 0 || failed;
  if (!failed && died != watched) {
    fprintf(stderr, "%zd of the %zd objects that pelk keeps outlived the interpreter\n", watched - died, watched);
    failed = 1;
  }
  return failed;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s MODULE_DIR\n", argv[0]);
    return 2;
  }
  for (int round = 1; round <= 2; ++round) {
    if (round_trip(argv[1], &watchers[round - 1]) != 0) {
      fprintf(stderr, "round %d failed\n", round);
      return 1;
    }
  }
  return 0;
}
