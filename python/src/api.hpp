#pragma once
// The submodule pelk.api: the class APIClient.

#include <memory>

#include "pelk/api/client.hpp"
#include "py/ref.hpp"

namespace pelk::python {

// Shares its client with every transaction linked through it and every
// signed transaction made from one.
struct PyAPIClient {
  std::shared_ptr<const api::APIClient> value;
  static py::Ref create_class(py::Handle module);
};

// The submodule's exec step: adds APIClient.
bool exec_api(py::Handle module);

}  // namespace pelk::python
