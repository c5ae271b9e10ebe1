#pragma once
// How the core's error values reach Python, and the representation shared by
// the value classes.

#include <optional>
#include <string_view>

#include "pelk/abi/error.hpp"
#include "pelk/bytes.hpp"
#include "pelk/chain/error.hpp"
#include "pelk/datetime.hpp"
#include "pelk/error.hpp"
#include "pelk/types/crypto.hpp"
#include "pelk/types/name.hpp"
#include "pelk/types/time.hpp"
#include "py/object.hpp"
#include "py/ref.hpp"

namespace pelk::python {

// The exception table: the Python exception that each error type of the core
// raises, with the error's full message. One row per error type; the
// TransactionError raises ValueError or RuntimeError by the call, which
// names it to raise_full_message.
template <class E>
PyObject* exception_for() = delete;
template <>
inline PyObject* exception_for<InvalidName>() { return PyExc_ValueError; }
template <>
inline PyObject* exception_for<DateTimeParseError>() { return PyExc_ValueError; }
template <>
inline PyObject* exception_for<InvalidTimePoint>() { return PyExc_ValueError; }
template <>
inline PyObject* exception_for<InvalidCryptoData>() { return PyExc_ValueError; }
template <>
inline PyObject* exception_for<abi::ABIError>() { return PyExc_ValueError; }
template <>
inline PyObject* exception_for<chain::ActionError>() { return PyExc_ValueError; }

// Raises exception_type with full_error_message(error): the error's text and
// the text of each cause, joined by ": ". A memory failure (an OutOfMemory in
// the chain) raises MemoryError with that message instead. Returns a null
// Ref. For an error type whose exception depends on the call, the caller
// names the exception.
py::Ref raise_full_message(PyObject* exception_type, const Error& error);

// Raises error by its row of the exception table.
template <class E>
py::Ref raise_error(const E& error) {
  return raise_full_message(exception_for<E>(), error);
}

// Name::from_str(text); nothing, with ValueError raised (the full
// InvalidName message), when text is no name.
std::optional<Name> parse_name(std::string_view text);

// __bytes__ of a binding class P: the binary form of the core value it
// holds, as a new bytes object.
template <class P>
py::Ref value_bytes(const P& self) {
  Bytes out;
  // Room for the small forms up front; it also spares GCC 12 a false
  // -Wstringop-overflow on the buffer's first growth.
  out.reserve(64);
  self.value.to_bin(out);
  return py::bytes(out.view());
}

// str(object) as messages quote it: "<redacted>" when it may hold a private
// key (may_hold_private_key). Null, with the error set, when str() fails.
py::Ref shown_str(py::Handle object);

// "<{module}.{class}: {text}>": {module} is the class's __module__ up to its
// first "." ("pelk" also for "pelk.time"), {class} its __name__. Raises what
// reading those attributes raises, and TypeError when __module__ is no str.
py::Ref class_repr(PyTypeObject* cls, std::string_view text);

}  // namespace pelk::python
