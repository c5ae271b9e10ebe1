#include "py/module.hpp"

#include <utility>

#include "py/error.hpp"
#include "py/object.hpp"
#include "py/read.hpp"

namespace pelk::py {
namespace {

// The module's __all__, created empty when it has none.
Ref all_list(Handle module) {
  Read<Ref> found = optional_attribute(module, "__all__");
  if (found) {
    if (!PyList_Check(found->get())) return raise_not_instance(*found, "list");
    return std::move(*found);
  }
  if (found.raised()) return {};
  Ref all = Ref::steal(PyList_New(0));
  if (!all || PyObject_SetAttrString(module.get(), "__all__", all.get()) < 0) return {};
  return all;
}

}  // namespace

bool add_to_module(Handle module, std::string_view name, Handle object) {
  Ref key = str(name);
  if (!key || PyObject_SetAttr(module.get(), key.get(), object.get()) < 0) return false;
  Ref all = all_list(module);
  return all && PyList_Append(all.get(), key.get()) == 0;
}

namespace detail {

Ref make_function(Handle module, const char* module_name, PyMethodDef& definition) {
  Ref name = str(module_name);
  if (!name) return {};
  return Ref::steal(PyCMethod_New(&definition, module.get(), name.get(), nullptr));
}

}  // namespace detail

Ref make_module(PyModuleDef& definition) {
  // The definition's name is all a module spec has to give here: the
  // submodules are not found by the import system, so they need no loader.
  if (PyModuleDef_Init(&definition) == nullptr) return {};
  Ref machinery = Ref::steal(PyImport_ImportModule("importlib.machinery"));
  if (!machinery) return {};
  Ref spec = Ref::steal(PyObject_CallMethod(machinery.get(), "ModuleSpec", "sO", definition.m_name, Py_None));
  if (!spec) return {};
  Ref module = Ref::steal(PyModule_FromDefAndSpec(&definition, spec.get()));
  if (!module || PyModule_ExecDef(module.get(), &definition) < 0) return {};
  return module;
}

}  // namespace pelk::py
