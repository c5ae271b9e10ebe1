import ctypes
import importlib
import pathlib
import re
import subprocess
import sys
import sysconfig
import tomllib
import types

import pytest

import pelk
from helpers import run_python

ROOT = pathlib.Path(__file__).resolve().parents[2]
SOURCES = ROOT / "python" / "src"
SUBMODULES = ["abi", "api", "chain", "crypto", "time"]
ALL = ["abi", "api", "chain", "crypto", "time", "Name", "__version__", "local", "vaulta", "jungle"]
READY_MADE_CLIENTS = ["local", "vaulta", "jungle"]


def project_version():
    """The version from its one place, read by the rule that gives the
    package its version."""
    rule = tomllib.loads((ROOT / "pyproject.toml").read_text())["tool"]["scikit-build"]["metadata"]["version"]
    return re.search(rule["regex"], (ROOT / rule["input"]).read_text())["value"]


def test_version():
    assert pelk.__version__ == project_version()


def test_all_lists_the_attributes_in_the_order_they_were_added():
    assert pelk.__all__ == ALL


@pytest.mark.parametrize("name", SUBMODULES)
def test_submodule_has_its_bare_name_and_a_dotted_entry_in_sys_modules(name):
    submodule = getattr(pelk, name)
    assert isinstance(submodule, types.ModuleType)
    assert submodule.__name__ == name
    assert sys.modules[f"pelk.{name}"] is submodule


@pytest.mark.parametrize("name, names", [
    ("abi", ["ABI"]),
    ("api", ["APIClient"]),
    ("chain", ["PermissionLevel", "Action", "push_action", "Transaction", "SignedTransaction"]),
    ("crypto", ["PrivateKey", "PublicKey"]),
    ("time", ["TimePoint", "TimePointSec"]),
])
def test_submodule_all_lists_its_classes_in_the_order_they_were_added(name, names):
    submodule = getattr(pelk, name)
    assert submodule.__all__ == names
    classes = [getattr(submodule, item) for item in names if isinstance(getattr(submodule, item), type)]
    assert all(cls.__module__ == f"pelk.{name}" for cls in classes)


def test_all_six_modules_share_one_docstring():
    assert pelk.__doc__
    assert all(getattr(pelk, name).__doc__ == pelk.__doc__ for name in SUBMODULES)


@pytest.mark.parametrize("first_statement", ["from pelk.time import *", "import pelk.chain"])
def test_dotted_import_works_as_a_program_first_import(first_statement):
    output = run_python(f"""
        {first_statement}
        import sys
        print(sys.modules["pelk.time"] is sys.modules["pelk"].time)
    """)
    assert output == "True\n"


def test_import_again_gives_a_new_top_module_with_the_same_submodules_and_class():
    entries = ["pelk"] + [f"pelk.{name}" for name in SUBMODULES]
    saved = {entry: sys.modules.pop(entry) for entry in entries}
    try:
        again = importlib.import_module("pelk")
        assert again is not pelk
        for name in SUBMODULES:
            assert getattr(again, name) is getattr(pelk, name)
            assert sys.modules[f"pelk.{name}"] is getattr(pelk, name)
        assert again.Name is pelk.Name
        assert again.__all__ == ALL
        for name in READY_MADE_CLIENTS:
            assert getattr(again, name) is not getattr(pelk, name)
            assert repr(getattr(again, name)) == repr(getattr(pelk, name))
    finally:
        sys.modules.update(saved)
    assert pelk.__all__ == ALL


def test_ready_made_clients():
    endpoints = {name: repr(getattr(pelk, name))[len("<pelk.api.APIClient: "):-1] for name in READY_MADE_CLIENTS}
    assert all(isinstance(getattr(pelk, name), pelk.api.APIClient) for name in READY_MADE_CLIENTS)
    assert endpoints["local"] == "http://127.0.0.1:8888"
    for name in ("vaulta", "jungle"):
        scheme, _, host = endpoints[name].partition("://")
        assert scheme == "https" and host and "/" not in host and ":" not in host


def test_import_sends_nothing(node):
    # Every request of the import's clients would go through this proxy, which
    # logs it (CONNECT for https included).
    proxy = node.url
    run_python("import pelk", ALL_PROXY=proxy, HTTPS_PROXY=proxy, HTTP_PROXY=proxy, NO_PROXY="")
    assert node.requests() == []


# A legacy subinterpreter leaves the refusal to the module; an isolated one
# (from 3.12 on) refuses a module that does not support it before its exec
# step runs.
@pytest.mark.parametrize("isolated", [False, True], ids=["legacy", "isolated"])
def test_a_second_interpreter_gets_import_error(isolated):
    # The private module of subinterpreters is _interpreters from 3.13 on, whose
    # create() takes the kind as a config name. The subinterpreter reports the
    # import itself, as a failed run is reported differently across versions.
    script = (f"import sys; sys.path[:0] = {sys.path!r}\n"
              "try:\n    import pelk\n"
              "except ImportError as error:\n    print('ImportError:', error, flush=True)\n")
    output = run_python(f"""
        try:
            import _interpreters as interpreters
            interpreter = interpreters.create("isolated" if {isolated} else "legacy")
        except ModuleNotFoundError:
            import _xxsubinterpreters as interpreters
            interpreter = interpreters.create(isolated={isolated})
        import pelk
        interpreters.run_string(interpreter, {script!r})
        interpreters.destroy(interpreter)
        print(pelk.Name("eosio"))
    """)
    refusal, after = output.splitlines()
    assert refusal.startswith("ImportError: ")
    if not isolated:
        assert refusal == "ImportError: pelk cannot be loaded in a second interpreter: its submodules belong to the first"
    assert after == "eosio"


def loaded_with_address_sanitizer():
    with open("/proc/self/maps") as maps:
        return any("libasan" in line or "libclang_rt.asan" in line for line in maps)


@pytest.mark.skipif(loaded_with_address_sanitizer(),
                    reason="AddressSanitizer reserves far more address space than the limit this test sets, "
                           "and its allocator aborts where the test needs std::bad_alloc")
def test_a_cpp_exception_is_raised_as_panic_exception_outside_exception():
    # A name text too long to copy under the address-space limit makes the
    # core's error constructor throw std::bad_alloc inside Name().
    output = run_python("""
        import resource
        import pelk

        text = "a" * (64 << 20)
        with open("/proc/self/status") as status:
            size = next(int(line.split()[1]) * 1024 for line in status if line.startswith("VmSize:"))
        limit = size + (32 << 20)
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        try:
            try:
                pelk.Name(text)
            except Exception:
                print("caught as an Exception")
        except BaseException as error:
            kind = type(error)
            print(kind.__module__, kind.__name__, kind.__bases__ == (BaseException,), error)
    """)
    assert output == "pelk PanicException True std::bad_alloc\n"


def test_the_module_exports_only_its_entry_points():
    listing = subprocess.run(["nm", "--dynamic", "--defined-only", pelk.__file__],
                             capture_output=True, text=True, check=True)
    exported = {line.split()[-1] for line in listing.stdout.splitlines()}
    assert exported == {"PyInit_pelk", "PyModExport_pelk"}


# The slots of the top module's table, in their order there.
TOP_SLOTS = ["exec", "abi", "multiple_interpreters", "name", "doc"]


@pytest.fixture(scope="module")
def slot_ids(tmp_path_factory):
    """Each slot's ID as the module's sources see it when built for this
    interpreter: from its headers where they declare it, else from ours."""
    printed = "".join(f'std::printf("%d\\n", int(Py_mod_{slot}));' for slot in TOP_SLOTS)
    program = f'#include <cstdio>\n#include "py/export.hpp"\nint main() {{ {printed} }}\n'
    probe = tmp_path_factory.mktemp("slot_ids") / "probe"
    paths = sysconfig.get_paths()
    subprocess.run(["c++", "-std=c++20", f"-I{paths['include']}", f"-I{paths['platinclude']}", f"-I{SOURCES}",
                    "-x", "c++", "-", "-o", str(probe)], input=program, text=True, capture_output=True, check=True)
    printed_ids = subprocess.run([str(probe)], capture_output=True, text=True, check=True).stdout.split()
    return dict(zip(TOP_SLOTS, map(int, printed_ids), strict=True))


if sys.version_info >= (3, 15):
    class Slot(ctypes.Structure):
        _fields_ = [("id", ctypes.c_uint16), ("flags", ctypes.c_uint16), ("reserved", ctypes.c_uint32),
                    ("value", ctypes.c_void_p)]
else:
    class Slot(ctypes.Structure):
        _fields_ = [("id", ctypes.c_int), ("value", ctypes.c_void_p)]


class AbiInfo(ctypes.Structure):
    _fields_ = [("major", ctypes.c_uint8), ("minor", ctypes.c_uint8), ("flags", ctypes.c_uint16),
                ("build_version", ctypes.c_uint32), ("abi_version", ctypes.c_uint32)]


@pytest.fixture(scope="module")
def export_table():
    """The top module's slot table as PyModExport_pelk hands it out, as
    (slot ID, value) pairs."""
    hook = ctypes.PyDLL(pelk.__file__).PyModExport_pelk
    hook.restype = ctypes.POINTER(Slot)
    table = hook()
    entries = []
    while table[len(entries)].id != 0:
        entries.append((table[len(entries)].id, table[len(entries)].value))
    return entries


def test_export_hook_returns_the_top_module_slot_table(export_table, slot_ids):
    assert [slot for slot, _ in export_table] == [slot_ids[slot] for slot in TOP_SLOTS]
    values = {slot: value for slot, (_, value) in zip(TOP_SLOTS, export_table)}
    assert ctypes.string_at(values["name"]) == b"pelk"
    assert ctypes.string_at(values["doc"]).decode() == pelk.__doc__
    assert values["multiple_interpreters"] is None  # not supported
    abi = AbiInfo.from_address(values["abi"])
    assert (abi.major, abi.minor) == (1, 0)
    assert abi.build_version == abi.abi_version == sys.hexversion


@pytest.fixture(scope="module")
def exec_step(export_table, slot_ids):
    """The exec step of the top module's table, callable from here."""
    return ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.py_object)(dict(export_table)[slot_ids["exec"]])


def test_exec_step_refuses_an_object_that_is_no_module(exec_step):
    with pytest.raises(TypeError, match="^'int' object is not an instance of 'module'$"):
        exec_step(5)


class DefinitionSlot(ctypes.Structure):
    _fields_ = [("id", ctypes.c_int), ("value", ctypes.c_void_p)]


class DefinitionFields(ctypes.Structure):
    """The fields of a module definition that follow its base."""
    _fields_ = [("name", ctypes.c_char_p), ("doc", ctypes.c_char_p), ("size", ctypes.c_ssize_t),
                ("methods", ctypes.c_void_p), ("slots", ctypes.POINTER(DefinitionSlot))]


def submodule_exec_step(submodule, exec_id):
    """The exec step of a submodule's definition, callable from here."""
    get_def = ctypes.pythonapi.PyModule_GetDef
    get_def.restype, get_def.argtypes = ctypes.c_void_p, [ctypes.py_object]
    # The base: the object header, m_init, m_index and m_copy.
    base_size = object.__basicsize__ + 3 * ctypes.sizeof(ctypes.c_void_p)
    fields = DefinitionFields.from_address(get_def(submodule) + base_size)
    assert fields.name == submodule.__name__.encode()
    slots = [fields.slots[i] for i in range(2)]
    assert (slots[0].id, slots[1].id) == (exec_id, 0)
    return ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.py_object)(slots[0].value)


@pytest.mark.parametrize("name", SUBMODULES)
def test_submodule_exec_step_refuses_an_object_that_is_no_module(name, slot_ids):
    with pytest.raises(TypeError, match="^'int' object is not an instance of 'module'$"):
        submodule_exec_step(getattr(pelk, name), slot_ids["exec"])(5)


def test_exec_step_fills_another_module_with_the_same_submodules(exec_step):
    other = types.ModuleType("other")
    assert exec_step(other) == 0
    assert other.__all__ == pelk.__all__
    assert all(getattr(other, name) is getattr(pelk, name) for name in SUBMODULES)
    assert other.Name is pelk.Name
    assert other.__version__ == pelk.__version__
