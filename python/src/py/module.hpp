#pragma once
// Module helpers: adding the module's attributes, and making a submodule from
// its definition.

#include <string_view>

#include "py/error.hpp"
#include "py/ref.hpp"

namespace pelk::py {

// Sets module.name = object and appends name to the module's __all__ list,
// creating the list when the module has none. False, with the error set, on
// failure.
[[nodiscard]] bool add_to_module(Handle module, std::string_view name, Handle object);

// A new module made from definition (a multi-phase definition, whose m_name
// becomes the module's __name__) with its exec slots run.
Ref make_module(PyModuleDef& definition);

// The exec slot of a module: runs Body(module), which returns false with the
// error set on failure, behind the wall against C++ exceptions.
template <auto Body>
int exec_entry(PyObject* module) noexcept {
  return guarded<int>(-1, [&] { return Body(Handle(module)) ? 0 : -1; });
}

template <auto Body>
PyModuleDef_Slot exec_slot() {
  return {Py_mod_exec, reinterpret_cast<void*>(&exec_entry<Body>)};
}

}  // namespace pelk::py
