#pragma once
// References to Python objects. Every new reference the extension receives
// goes straight into a Ref, so each one has exactly one release path: the
// Ref's destructor, or release() when the reference is handed to the
// interpreter.

#include <Python.h>

#include <cassert>
#include <utility>

namespace pelk::py {

// A borrowed reference: valid while whoever owns the object keeps it alive
// (the caller's arguments for the length of a call, a Ref in scope).
class Handle {
 public:
  constexpr Handle() = default;
  constexpr Handle(PyObject* object) : object_(object) {}

  PyObject* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  PyTypeObject* type() const { return Py_TYPE(object_); }
  bool is(Handle other) const { return object_ == other.object_; }

 private:
  PyObject* object_ = nullptr;
};

// An owned reference. A null Ref holds nothing; by convention a function that
// returns a null Ref has set the current Python exception.
class [[nodiscard]] Ref {
 public:
  Ref() = default;
  // Takes over a new reference (as C API calls return them); null stays null.
  static Ref steal(PyObject* object) { return Ref(object); }
  // Adds a reference to a borrowed object.
  static Ref borrow(Handle object) {
    Py_XINCREF(object.get());
    return Ref(object.get());
  }

  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Ref& operator=(Ref&& other) noexcept {
    Ref old(std::exchange(object_, std::exchange(other.object_, nullptr)));
    return *this;
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() { Py_XDECREF(object_); }

  PyObject* get() const { return object_; }
  Handle handle() const { return object_; }
  operator Handle() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  // Hands the reference over, for a C API slot that returns a new reference.
  [[nodiscard]] PyObject* release() { return std::exchange(object_, nullptr); }

 private:
  explicit Ref(PyObject* object) : object_(object) {}
  PyObject* object_ = nullptr;
};

}  // namespace pelk::py
