#include "util.hpp"

#include <optional>
#include <string>

#include "pelk/diag.hpp"
#include "pelk/secret.hpp"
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

py::Ref shown_str(py::Handle object) {
  py::Ref text = py::Ref::steal(PyObject_Str(object.get()));
  if (!text) return {};
  // The rule reads bytes; lone surrogates pass as they are, so that any str
  // can be judged.
  py::Ref encoded = py::Ref::steal(PyUnicode_AsEncodedString(text.get(), "utf-8", "surrogatepass"));
  if (!encoded) return {};
  const std::string_view bytes(PyBytes_AS_STRING(encoded.get()),
                               static_cast<std::size_t>(PyBytes_GET_SIZE(encoded.get())));
  if (may_hold_private_key(bytes)) return py::str(diag::kRedacted);
  return text;
}

py::Ref raise_full_message(PyObject* exception_type, const Error& error) {
  return py::raise(is_out_of_memory(error) ? PyExc_MemoryError : exception_type, full_error_message(error));
}

std::optional<Name> parse_name(std::string_view text) {
  auto name = Name::from_str(text);
  if (!name.ok()) {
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
