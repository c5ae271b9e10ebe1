#include "util.hpp"

#include <optional>
#include <string>

#include "py/error.hpp"
#include "py/object.hpp"

namespace pelk::python {
namespace {

// The text of a str attribute of object; nothing, with the error set, when it
// is missing or not a str.
std::optional<std::string> text_attribute(py::Handle object, const char* name) {
  py::Ref value = py::Ref::steal(PyObject_GetAttrString(object.get(), name));
  if (!value) return std::nullopt;
  if (!PyUnicode_Check(value.get())) {
    (void)py::raise_not_instance(value, "str");
    return std::nullopt;
  }
  const auto text = py::utf8(value);
  if (!text) return std::nullopt;
  return std::string(*text);
}

}  // namespace

py::Ref raise_full_message(PyObject* exception_type, const Error& error) {
  return py::raise(is_out_of_memory(error) ? PyExc_MemoryError : exception_type, full_error_message(error));
}

std::optional<Name> parse_name(std::string_view text) {
  auto name = Name::from_str(text);
  if (!name) {
    (void)raise_error(name.error());
    return std::nullopt;
  }
  return *name;
}

py::Ref class_repr(PyTypeObject* cls, std::string_view text) {
  const py::Handle class_object = reinterpret_cast<PyObject*>(cls);
  const auto module = text_attribute(class_object, "__module__");
  if (!module) return {};
  const auto name = text_attribute(class_object, "__name__");
  if (!name) return {};
  const std::string_view top_module = std::string_view(*module).substr(0, module->find('.'));
  std::string repr = "<";
  repr.append(top_module).append(".").append(*name).append(": ").append(text).append(">");
  return py::str(repr);
}

}  // namespace pelk::python
