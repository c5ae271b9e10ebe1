#pragma once
// The class Name, which the top module pelk carries itself.

#include "pelk/types/name.hpp"
#include "py/ref.hpp"

namespace pelk::python {

struct PyName {
  Name value;
  static py::Ref create_class(py::Handle module);
};

}  // namespace pelk::python
