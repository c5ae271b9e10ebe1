#pragma once
// The objects the module keeps between calls (the submodules, the class
// objects, the panic exception, the converter's constants), and the one
// interpreter they belong to.
//
// They live as long as that interpreter: when it ends, it releases every kept
// reference and the module forgets the interpreter. An embedding program that
// finalizes the interpreter and starts a new one therefore gets everything
// made anew on its next import, and never an object of an interpreter that is
// gone.

#include "py/ref.hpp"

namespace pelk::py {

// A reference kept until the interpreter that made the object ends; null
// before it is kept and again after that.
class Kept {
 public:
  Kept() = default;
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;

  PyObject* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  // Keeps object, which the current interpreter made, until that interpreter
  // ends. False, with the error set, when claim_interpreter fails.
  [[nodiscard]] bool keep(Ref object);

 private:
  friend class KeptList;
  PyObject* object_ = nullptr;
  Kept* next_ = nullptr;
};

// Makes the current interpreter the one whose objects are kept, and on its
// first claim arranges that its end releases them. ImportError when another
// interpreter, still running, holds them. False, with the error set, on
// failure.
[[nodiscard]] bool claim_interpreter();

}  // namespace pelk::py
