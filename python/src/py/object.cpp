#include "py/object.hpp"

namespace pelk::py {

Ref str(std::string_view utf8) {
  return Ref::steal(PyUnicode_FromStringAndSize(utf8.data(), static_cast<Py_ssize_t>(utf8.size())));
}

Ref bytes(std::span<const std::uint8_t> data) {
  return Ref::steal(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(data.data()),
                                              static_cast<Py_ssize_t>(data.size())));
}

std::span<const std::uint8_t> bytes_view(Handle bytes) {
  return {reinterpret_cast<const std::uint8_t*>(PyBytes_AS_STRING(bytes.get())),
          static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.get()))};
}

Ref boolean(bool value) { return Ref::borrow(value ? Py_True : Py_False); }

Ref not_implemented() { return Ref::borrow(Py_NotImplemented); }

Ref optional_attribute(Handle object, const char* name) {
  Ref value = Ref::steal(PyObject_GetAttrString(object.get(), name));
  if (!value && PyErr_ExceptionMatches(PyExc_AttributeError)) PyErr_Clear();
  return value;
}

std::optional<std::string_view> utf8(Handle text) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(text.get(), &size);
  if (data == nullptr) return std::nullopt;
  return std::string_view(data, static_cast<std::size_t>(size));
}

std::optional<std::string_view> utf8_if_text(Handle object) {
  if (!PyUnicode_Check(object.get())) return std::nullopt;
  auto text = utf8(object);
  if (!text) PyErr_Clear();
  return text;
}

}  // namespace pelk::py
