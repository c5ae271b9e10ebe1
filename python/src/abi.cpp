// The class ABI of pelk.abi.

#include "abi.hpp"

#include <Python.h>

#include <string_view>

#include "py/class.hpp"
#include "py/object.hpp"
#include "util.hpp"

namespace pelk::python {
namespace {

py::Ref abi_new(PyTypeObject* type, std::string_view abi_definition) {
  auto abi = abi::ABI::from_str(abi_definition);
  if (!abi.ok()) return raise_error(abi.error());
  return py::make(type, PyABI{std::move(*abi)});
}

// Also its text form: the class defines no str of its own.
py::Ref abi_repr(const PyABI& self) { return py::str("<pelk.abi.ABI: " + self.value.debug_string() + ">"); }

}  // namespace

py::Ref PyABI::create_class(py::Handle module) {
  return py::ClassBuilder<PyABI>("pelk.abi.ABI")
      .constructor<"ABI(abi_definition)", &abi_new>()
      .repr<&abi_repr>()
      .build(module);
}

bool exec_abi(py::Handle module) { return py::Class<PyABI>::add_to(module); }

}  // namespace pelk::python
