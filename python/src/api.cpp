// The class APIClient of pelk.api.

#include "api.hpp"

#include <Python.h>

#include <string>
#include <string_view>

#include "convert.hpp"
#include "pelk/api/error.hpp"
#include "pelk/json/value.hpp"
#include "pelk/result.hpp"
#include "py/class.hpp"
#include "py/error.hpp"
#include "py/object.hpp"

namespace pelk::python {
namespace {

// A node's reply as a Python object. A failed request raises with the text of
// the HttpError alone, without its cause: MemoryError when memory ran out,
// ValueError when the body could not be read, else RuntimeError.
py::Ref wrap_for_python(Result<json::Value, api::HttpError> reply) {
  if (reply.ok()) return to_py(*reply);
  const api::HttpError& error = reply.error();
  if (is_out_of_memory(error)) {
    return py::raise(PyExc_MemoryError, "HTTP error: " + error.message());
  }
  if (error.kind() == api::HttpError::Kind::JsonError) return py::raise(PyExc_ValueError, "JSON error: " + error.message());
  return py::raise(PyExc_RuntimeError, "HTTP error: " + error.message());
}

py::Ref client_new(PyTypeObject* type, std::string_view endpoint) {
  return py::make(type, PyAPIClient{api::APIClient::create(endpoint)});
}

// The interpreter lock stays held while the request runs.
py::Ref client_get(const PyAPIClient& self, std::string_view path) { return wrap_for_python(self.value->get(path)); }

py::Ref client_call(const PyAPIClient& self, std::string_view path, py::Handle params) {
  auto value = json_from_py(params);
  if (!value.ok()) return py::raise(PyExc_ValueError, value.error().message());
  return wrap_for_python(self.value->call(path, value->value()));
}

py::Ref client_repr(const PyAPIClient& self) {
  return py::str("<pelk.api.APIClient: " + self.value->shown_endpoint() + ">");
}

}  // namespace

py::Ref PyAPIClient::create_class(py::Handle module) {
  return py::ClassBuilder<PyAPIClient>("pelk.api.APIClient")
      .constructor<"APIClient(endpoint)", &client_new>()
      .method<"get($self, path)", &client_get>()
      .method<"call($self, path, params)", &client_call>()
      .str<&client_repr>()
      .repr<&client_repr>()
      .build(module);
}

bool exec_api(py::Handle module) { return py::Class<PyAPIClient>::add_to(module); }

}  // namespace pelk::python
