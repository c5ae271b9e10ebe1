#pragma once
// The submodule pelk.abi: the class ABI.

#include "pelk/abi/serializer.hpp"
#include "py/ref.hpp"

namespace pelk::python {

// An ABI read from a caller's text; it is owned here and never entered in
// the registry.
struct PyABI {
  abi::ABI value;
  static py::Ref create_class(py::Handle module);
};

// The submodule's exec step: adds ABI.
bool exec_abi(py::Handle module);

}  // namespace pelk::python
