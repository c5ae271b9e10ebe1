#include "py/kept.hpp"

#include <cassert>
#include <cstdint>
#include <utility>

#include "py/error.hpp"

namespace pelk::py {

// Every kept reference, as a list through the Kept objects themselves, so
// that keeping allocates nothing. The interpreter lock guards it.
class KeptList {
 public:
  static void add(Kept& kept) {
    kept.next_ = head_;
    head_ = &kept;
  }
  // Each is taken off the list before its object is released, which may run
  // the object's finalizers.
  static void release_all() {
    while (head_ != nullptr) {
      Kept& kept = *head_;
      head_ = std::exchange(kept.next_, nullptr);
      Ref released = Ref::steal(std::exchange(kept.object_, nullptr));
    }
  }

 private:
  static inline Kept* head_ = nullptr;
};

namespace {

// The interpreter that holds the kept objects, if any.
constexpr std::int64_t kNoInterpreter = -1;
std::int64_t owner = kNoInterpreter;

// The key in the interpreter's own dict, which it clears as it ends.
constexpr char kReleaseKey[] = "pelk.kept";
constexpr char kCapsuleName[] = "pelk.kept";

void release_at_end(PyObject*) noexcept {
  KeptList::release_all();
  owner = kNoInterpreter;
}

// Stores a capsule in the interpreter's dict whose destructor releases the
// kept references when the interpreter clears that dict.
bool arrange_release() {
  PyObject* dict = PyInterpreterState_GetDict(PyInterpreterState_Get());
  if (dict == nullptr) {
    return failed(raise(PyExc_RuntimeError, "pelk cannot keep objects: the interpreter has no dict for them"));
  }
  // The capsule's pointer must not be null; it is not used.
  static char marker;
  Ref capsule = Ref::steal(PyCapsule_New(&marker, kCapsuleName, &release_at_end));
  return capsule && PyDict_SetItemString(dict, kReleaseKey, capsule.get()) == 0;
}

}  // namespace

bool Kept::keep(Ref object) {
  assert(object_ == nullptr && object);
  if (!claim_interpreter()) return false;
  object_ = object.release();
  KeptList::add(*this);
  return true;
}

bool claim_interpreter() {
  const std::int64_t current = PyInterpreterState_GetID(PyInterpreterState_Get());
  if (current < 0) return false;
  if (owner == current) return true;
  if (owner != kNoInterpreter) {
    return failed(raise(PyExc_ImportError,
                        "pelk cannot be loaded in a second interpreter: its submodules belong to the first"));
  }
  if (!arrange_release()) return false;
  owner = current;
  return true;
}

}  // namespace pelk::py
