#pragma once
// The submodule pelk.time: the classes TimePoint and TimePointSec.

#include "pelk/types/time.hpp"
#include "py/ref.hpp"

namespace pelk::python {

struct PyTimePoint {
  TimePoint value;
  static py::Ref create_class(py::Handle module);
};

// Also handed out as a transaction's expiration.
struct PyTimePointSec {
  TimePointSec value;
  static py::Ref create_class(py::Handle module);
};

// The submodule's exec step: adds TimePoint, then TimePointSec.
bool exec_time(py::Handle module);

}  // namespace pelk::python
