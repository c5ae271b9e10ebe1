#pragma once
// Reading a value of some kind from a Python object when the object may well
// not hold one: the answer tells "it is not of this shape" (the caller tries
// another form, or answers False) from "the interpreter raised" (the caller
// passes the exception on).

#include <Python.h>

#include <cassert>
#include <cstdint>
#include <optional>
#include <utility>

namespace pelk::py {

// The two ways a reading finds no value.
enum class NoValue : std::uint8_t {
  Mismatch,  // the object is not of the shape read; no exception is set
  Raised,    // the interpreter raised; its exception is set
};
inline constexpr NoValue kMismatch = NoValue::Mismatch;
inline constexpr NoValue kRaised = NoValue::Raised;

// The value read, or why there is none.
template <class T>
class [[nodiscard]] Read {
 public:
  Read(T value) : value_(std::move(value)) {}
  Read(NoValue why) : why_(why) {}

  explicit operator bool() const { return value_.has_value(); }
  // Whether the reading raised, rather than found another shape.
  bool raised() const { return !value_ && why_ == NoValue::Raised; }
  // Why there is no value, to pass on as a reading of another type.
  NoValue no_value() const {
    assert(!value_);
    return why_;
  }

  T& operator*() {
    assert(value_);
    return *value_;
  }
  const T& operator*() const {
    assert(value_);
    return *value_;
  }
  const T* operator->() const { return &**this; }

 private:
  std::optional<T> value_;
  NoValue why_ = NoValue::Mismatch;
};

// For a C API call that has just raised while reading: Mismatch, with the
// exception cleared, when it is an instance of mismatch_type (how that call
// says the object is not of the shape read); Raised for any other.
inline NoValue mismatch_if(PyObject* mismatch_type) {
  if (!PyErr_ExceptionMatches(mismatch_type)) return kRaised;
  PyErr_Clear();
  return kMismatch;
}

}  // namespace pelk::py
