#pragma once
// How the binding reports failure, raising Python exceptions, and the wall
// that keeps C++ exceptions out of the interpreter: every entry point from
// Python runs its body through guarded(), which turns any C++ exception into
// a PanicException.
//
// A function that either succeeds or raises fails with the interpreter's
// exception set, and its result says that it failed:
//   an object          a py::Ref, null (an object the module keeps is handed
//                      out as a borrowed pointer, null)
//   any other value    a std::optional<T>, empty
//   nothing to return  a bool, false
// A function that reads a value the object may not hold at all returns a
// py::Read<T> (read.hpp), which tells "not of this shape" (no exception set)
// from "raised". A function that never raises says so where it is declared.
// The C API's own signals (null, -1) are checked where the call is made.

#include <exception>
#include <string_view>

#include "py/ref.hpp"

namespace pelk::py {

// Sets the current exception to exception_type(message) and returns a null
// Ref, for `return raise(PyExc_ValueError, text);`. Bytes of message that are
// not UTF-8 show as U+FFFD rather than hide the error behind a decode error.
Ref raise(PyObject* exception_type, std::string_view message);

// For functions that report failure as false:
// `return failed(raise(PyExc_TypeError, text));`.
inline bool failed(const Ref&) { return false; }

// TypeError "'{type}' object is not an instance of '{target}'", {type} being
// the qualified name of the object's type.
Ref raise_not_instance(Handle object, std::string_view target);

// The current exception, normalised and with its traceback, taken out of the
// interpreter, which is left without one; null when none is set.
Ref fetch_exception();
// Makes exception, as fetch_exception returned it, the current exception.
void restore_exception(Ref exception);

// Adds note to the current exception (BaseException.add_note). When adding
// fails, the exception stays as it was, without the note.
void add_note(std::string_view note);

// The class pelk.PanicException, which derives from BaseException and not
// from Exception: a C++ failure is a bug of this module, which an
// `except Exception` clause of the caller should not swallow. Made on first
// use and kept while the interpreter lives; null, with the error set, when it
// cannot be made.
PyObject* panic_exception();

// Raises PanicException(message). Never throws.
void raise_panic(std::string_view message) noexcept;

// Runs body and returns its result; when body throws, raises the C++
// exception as a PanicException and returns failed.
template <class R, class Body>
R guarded(R failed, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::exception& error) {
    raise_panic(error.what());
  } catch (...) {
    raise_panic("unknown C++ exception");
  }
  return failed;
}

}  // namespace pelk::py
