/*
 * Implements the object helpers. Each maker wraps the C API's new reference in a Ref, which is
 * null with the exception set when the call fails. Each reader returns a Read that tells a value
 * of another shape (Mismatch, no exception) from an interpreter error (Raised).
 */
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

// Py_True and Py_False belong to the interpreter, so borrow adds the reference the caller will
// own.
Ref boolean(bool value) { return Ref::borrow(value ? Py_True : Py_False); }

Ref not_implemented() { return Ref::borrow(Py_NotImplemented); }

Read<Ref> optional_attribute(Handle object, const char* name) {
  Ref value = Ref::steal(PyObject_GetAttrString(object.get(), name));
  if (!value) return mismatch_if(PyExc_AttributeError);
  return value;
}

Read<Ref> dict_item(Handle dict, std::string_view key) {
  Ref key_object = str(key);
  if (!key_object) return kRaised;
  // The dict only lends the item, and a later look-up may run code of the
  // caller's that changes the dict.
  Ref item = Ref::borrow(PyDict_GetItemWithError(dict.get(), key_object.get()));
  if (item) return item;
  // A null item means either a missing key or a raised error; only PyErr_Occurred tells them
  // apart.
  return PyErr_Occurred() != nullptr ? kRaised : kMismatch;
}

Read<std::int64_t> int64_value(Handle integer) {
  int overflow = 0;
  const long long value = PyLong_AsLongLongAndOverflow(integer.get(), &overflow);
  // -1 is also a real value, so only a set exception marks failure; overflow, such as 2**63, sets
  // none and is a Mismatch.
  if (value == -1 && PyErr_Occurred() != nullptr) return kRaised;
  if (overflow != 0) return kMismatch;
  return static_cast<std::int64_t>(value);
}

Read<std::uint64_t> uint64_value(Handle integer) {
  const unsigned long long value = PyLong_AsUnsignedLongLong(integer.get());
  // A negative or too-large int raises OverflowError, which becomes Mismatch; any other error
  // stays Raised.
  if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred() != nullptr) {
    return mismatch_if(PyExc_OverflowError);
  }
  return static_cast<std::uint64_t>(value);
}

std::optional<std::string_view> utf8(Handle text) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(text.get(), &size);
  if (data == nullptr) return std::nullopt;
  return std::string_view(data, static_cast<std::size_t>(size));
}

Read<std::string_view> utf8_if_text(Handle object) {
  if (!PyUnicode_Check(object.get())) return kMismatch;
  const auto text = utf8(object);
  if (!text) {
    // utf8 left an exception for the unencodable str; clearing it keeps this reading from ever
    // raising.
    PyErr_Clear();
    return kMismatch;
  }
  return *text;
}

}  // namespace pelk::py
