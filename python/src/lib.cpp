// The extension module pelk: its six module definitions, the exec step that
// fills the top module, and the two entry points through which the
// interpreter loads it.

#include <Python.h>

#include <iterator>
#include <string>

#include "abi.hpp"
#include "api.hpp"
#include "chain.hpp"
#include "crypto.hpp"
#include "name.hpp"
#include "py/class.hpp"
#include "py/error.hpp"
#include "py/export.hpp"
#include "py/kept.hpp"
#include "py/module.hpp"
#include "py/object.hpp"
#include "time.hpp"

namespace pelk::python {
namespace {

constexpr char kDoc[] = "A Python module built as a compiled C++ extension.";

// ---------------------------------------------------------------------------
// Submodules. The exec step of each, in its own source, adds its classes
// and functions in order.

PyModuleDef_Slot abi_slots[] = {py::exec_slot<&exec_abi>(), {0, nullptr}};
PyModuleDef_Slot api_slots[] = {py::exec_slot<&exec_api>(), {0, nullptr}};
PyModuleDef_Slot chain_slots[] = {py::exec_slot<&exec_chain>(), {0, nullptr}};
PyModuleDef_Slot crypto_slots[] = {py::exec_slot<&exec_crypto>(), {0, nullptr}};
PyModuleDef_Slot time_slots[] = {py::exec_slot<&exec_time>(), {0, nullptr}};

constexpr PyModuleDef submodule_definition(const char* name, PyModuleDef_Slot* slots) {
  return {PyModuleDef_HEAD_INIT, name, kDoc, 0, nullptr, slots, nullptr, nullptr, nullptr};
}

// Each submodule is made once per interpreter and attached to every top
// module made afterwards in it (py/kept.hpp).
struct Submodule {
  PyModuleDef definition;
  py::Kept object;
};

Submodule submodules[] = {
    {submodule_definition("abi", abi_slots), {}},
    {submodule_definition("api", api_slots), {}},
    {submodule_definition("chain", chain_slots), {}},
    {submodule_definition("crypto", crypto_slots), {}},
    {submodule_definition("time", time_slots), {}},
};

// The interpreter lock is the one-time guard: a submodule is kept as soon as
// it is made, and a later top module finds it made.
bool attach_submodules(py::Handle module) {
  for (Submodule& submodule : submodules) {
    if (!submodule.object) {
      py::Ref made = py::make_module(submodule.definition);
      if (!made || !submodule.object.keep(std::move(made))) return false;
    }
    if (!py::add_to_module(module, submodule.definition.m_name, submodule.object.get())) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Initialisation

// The ready-made clients, in the order they are added. The two public hosts
// are build settings (python/CMakeLists.txt).
struct ReadyMadeClient {
  const char* attribute;
  const char* endpoint;
};
constexpr ReadyMadeClient kReadyMadeClients[] = {
    {"local", "http://127.0.0.1:8888"},
    {"vaulta", PELK_VAULTA_ENDPOINT},
    {"jungle", PELK_JUNGLE_ENDPOINT},
};

// Made through the module's own attribute api.APIClient, as a caller would:
// each stores its endpoint and sends nothing.
bool add_ready_made_clients(py::Handle module) {
  py::Ref api = py::Ref::steal(PyObject_GetAttrString(module.get(), "api"));
  if (!api) return false;
  py::Ref client_class = py::Ref::steal(PyObject_GetAttrString(api.get(), "APIClient"));
  if (!client_class) return false;
  for (const ReadyMadeClient& ready_made : kReadyMadeClients) {
    py::Ref client = py::Ref::steal(PyObject_CallFunction(client_class.get(), "s", ready_made.endpoint));
    if (!client || !py::add_to_module(module, ready_made.attribute, client)) return false;
  }
  return true;
}

// Makes the dotted names importable: `import pelk.time` finds its entry after
// importing pelk.
bool enter_dotted_names(py::Handle module) {
  py::Ref sys = py::Ref::steal(PyImport_ImportModule("sys"));
  if (!sys) return false;
  py::Ref modules = py::Ref::steal(PyObject_GetAttrString(sys.get(), "modules"));
  if (!modules) return false;
  for (const Submodule& submodule : submodules) {
    const char* name = submodule.definition.m_name;
    py::Ref attribute = py::Ref::steal(PyObject_GetAttrString(module.get(), name));
    if (!attribute) return false;
    py::Ref key = py::str(std::string("pelk.") + name);
    if (!key || PyObject_SetItem(modules.get(), key.get(), attribute.get()) < 0) return false;
  }
  return true;
}

bool init(py::Handle module) {
  py::Ref version = py::str(PELK_VERSION);
  return version && py::add_to_module(module, "__version__", version) && enter_dotted_names(module) &&
         add_ready_made_clients(module);
}

bool exec_pelk(py::Handle module) {
  // The submodules and class objects belong to the interpreter that made them,
  // so the module cannot be set up in a second one while the first runs.
  return py::claim_interpreter() && attach_submodules(module) && py::Class<PyName>::add_to(module) && init(module);
}

// ---------------------------------------------------------------------------
// Entry points

// The top module's slot table, as the export hook hands it out; the
// definition for PyInit_pelk is made from it.
py::ExportSlot top_slots[] = {
    py::static_slot(Py_mod_exec, py::exec_function<&exec_pelk>()),
    py::static_slot(Py_mod_abi, &py::abi_info()),
    py::static_slot(Py_mod_multiple_interpreters, Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED),
    py::static_slot(Py_mod_name, "pelk"),
    py::static_slot(Py_mod_doc, kDoc),
    py::kEndSlot,
};

PyModuleDef& top_definition() {
  static PyModuleDef_Slot slots[std::size(top_slots)];
  static PyModuleDef definition = [] {
    PyModuleDef made = {PyModuleDef_HEAD_INIT, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr};
    py::fill_definition(made, top_slots, slots);
    return made;
  }();
  return definition;
}

}  // namespace
}  // namespace pelk::python

PyMODINIT_FUNC PyInit_pelk() {
  return pelk::py::guarded<PyObject*>(nullptr, [] { return PyModuleDef_Init(&pelk::python::top_definition()); });
}

PyMODEXPORT_FUNC PyModExport_pelk() noexcept { return pelk::python::top_slots; }
