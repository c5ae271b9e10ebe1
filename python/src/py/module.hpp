#pragma once
// Module helpers: adding the module's attributes, and making a submodule from
// its definition.

#include <string_view>

#include "py/arguments.hpp"
#include "py/error.hpp"
#include "py/ref.hpp"
#include "py/signature.hpp"

namespace pelk::py {

// Sets module.name = object and appends name to the module's __all__ list,
// creating the list when the module has none. False, with the error set, on
// failure.
[[nodiscard]] bool add_to_module(Handle module, std::string_view name, Handle object);

// A new module made from definition (a multi-phase definition, whose m_name
// becomes the module's __name__) with its exec slots run.
Ref make_module(PyModuleDef& definition);

// The exec slot of a module: runs Body(module), which returns false with the
// error set on failure, behind the wall against C++ exceptions. An object
// that is no module is refused with TypeError before Body runs.
template <auto Body>
int exec_entry(PyObject* module) noexcept {
  return guarded<int>(-1, [&] {
    if (!PyModule_Check(module)) {
      (void)raise_not_instance(module, "module");
      return -1;
    }
    return Body(Handle(module)) ? 0 : -1;
  });
}

// exec_entry<Body> as the value of an exec slot.
template <auto Body>
void* exec_function() {
  return reinterpret_cast<void*>(&exec_entry<Body>);
}

template <auto Body>
PyModuleDef_Slot exec_slot() {
  return {Py_mod_exec, exec_function<Body>()};
}

namespace detail {

template <Text Sig, auto Body>
PyObject* function_entry(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) noexcept {
  return guarded<PyObject*>(nullptr, [&] {
    return call_with_arguments<Sig, Body>(Arguments::vectorcall(args, nargs, kwnames)).release();
  });
}

// A function object for definition, belonging to module, with the
// __module__ module_name.
Ref make_function(Handle module, const char* module_name, PyMethodDef& definition);

}  // namespace detail

// Adds a module function: Body, a plain function returning a Ref, takes the
// parameters of its text signature Sig ("name(params)"), which is also its
// doc. The name goes into the module's __all__; the function's __module__ is
// module_name (the dotted name, as the module's classes have it).
template <Text Sig, auto Body>
[[nodiscard]] bool add_function(Handle module, const char* module_name) {
  using S = Signature<Sig>;
  static_assert(!S::has_self, "a module function's signature has no $self");
  // The table's one function type; METH_FASTCALL | METH_KEYWORDS tells the
  // interpreter the entry's real type.
  static PyMethodDef definition{
      S::name.data(), reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&detail::function_entry<Sig, Body>)),
      METH_FASTCALL | METH_KEYWORDS, S::doc.data()};
  Ref function = detail::make_function(module, module_name, definition);
  return function && add_to_module(module, S::name, function);
}

}  // namespace pelk::py
