#pragma once
// Binding classes: Python classes whose instances each hold one C++ value.
//
// A binding type is a struct holding that value, with a static
// `py::Ref create_class(py::Handle module)` that describes the class through
// ClassBuilder. Every class made here follows the module's conventions: it
// derives from object and cannot be subclassed; its doc is the text signature
// of its constructor; instances never change after construction, except
// through a method whose body takes its instance as `T&`; a class with
// equality is unhashable and has no orderings. Each class object is made on its
// first addition to a module and kept while its interpreter lives (kept.hpp).
//
// Bodies are plain functions returning py::Ref (null with the exception set
// on failure); the entry points around them parse arguments (arguments.hpp)
// and turn C++ exceptions into PanicException:
//   constructor  Ref f(PyTypeObject* type, params...)     -> return py::make(type, value)
//   method       Ref f(const T& self, params...)           signature "name($self, ...)"
//                Ref f(T& self, params...)                 the one kind that changes its object
//   static       Ref f(params...)                          signature "name(...)"
//   property     Ref f(const T& self)
//   str, repr    Ref f(const T& self)
//   equality     Ref f(const T& self, py::Handle other)    answers ==; != asks the interpreter for ==

#include <concepts>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "py/arguments.hpp"
#include "py/error.hpp"
#include "py/kept.hpp"
#include "py/module.hpp"
#include "py/object.hpp"
#include "py/ref.hpp"
#include "py/signature.hpp"

namespace pelk::py {

template <class T>
concept BindingType = requires(Handle module) {
  { T::create_class(module) } -> std::same_as<Ref>;
};

// The memory layout of an instance: the object header, then the value.
template <class T>
struct Instance {
  PyObject_HEAD
  alignas(T) unsigned char storage[sizeof(T)];
};

// The value held by an instance of T's class.
template <class T>
T& value_of(PyObject* object) {
  return *std::launder(reinterpret_cast<T*>(reinterpret_cast<Instance<T>*>(object)->storage));
}

// A new instance of type (T's class) holding value. The value is complete
// before the object exists, so a failure leaves nothing half made.
template <class T>
Ref make(PyTypeObject* type, T value) {
  static_assert(std::is_nothrow_move_constructible_v<T>);
  Ref object = Ref::steal(type->tp_alloc(type, 0));
  if (object) new (reinterpret_cast<Instance<T>*>(object.get())->storage) T(std::move(value));
  return object;
}

// `!=` of classes with equality: the opposite of the interpreter's `==`.
Ref not_equal(Handle self, Handle other);

// Creates the class object from spec, keeping doc (the text signature) as the
// class's doc so that __text_signature__ can be read from it.
Ref make_class(Handle module, PyType_Spec& spec, const char* doc);

// The text after the last "." of a class's tp_name: its __name__.
std::string_view short_name(PyTypeObject* type);

template <BindingType T>
class Class {
 public:
  // The class object; null until the class is first added to a module.
  static PyTypeObject* object() { return reinterpret_cast<PyTypeObject*>(kept_.get()); }
  static std::string_view name() { return kept_ ? short_name(object()) : std::string_view("?"); }
  // Whether object is an instance (the class has no subclasses).
  static bool check(Handle object) { return kept_ && Py_IS_TYPE(object.get(), Class::object()); }

  // Adds the class to module under its name, making the class object on the
  // first addition.
  [[nodiscard]] static bool add_to(Handle module) {
    if (!kept_) {
      Ref made = T::create_class(module);
      if (!made || !kept_.keep(std::move(made))) return false;
    }
    return add_to_module(module, name(), kept_.get());
  }

 private:
  static inline Kept kept_;
};

// A new instance of T's class holding value.
template <BindingType T>
Ref make(T value) {
  return make(Class<T>::object(), std::move(value));
}

// A parameter that must be an instance of the binding class U.
template <BindingType U>
struct Parameter<const U&> {
  using Stored = const U*;
  static std::optional<Stored> convert(Handle object) {
    if (!Class<U>::check(object)) {
      (void)raise_not_instance(object, Class<U>::name());
      return std::nullopt;
    }
    return &value_of<U>(object.get());
  }
  static const U& get(Stored value) { return *value; }
};

namespace detail {

template <class T>
void dealloc_entry(PyObject* self) noexcept {
  // Instances of a heap type hold a reference to it.
  Ref type = Ref::steal(reinterpret_cast<PyObject*>(Py_TYPE(self)));
  value_of<T>(self).~T();
  Py_TYPE(self)->tp_free(self);
}

template <class T, Text Sig, auto Body>
PyObject* new_entry(PyTypeObject* type, PyObject* args, PyObject* kwargs) noexcept {
  return guarded<PyObject*>(nullptr, [&] {
    return call_with_arguments<Sig, Body>(Arguments::tuple_and_dict(args, kwargs), type).release();
  });
}

// Whether Body takes its instance as `T&`: a method that changes its object.
template <class T, class Params>
constexpr bool first_is_mutable = false;
template <class T, class... Rest>
constexpr bool first_is_mutable<T, Types<T&, Rest...>> = true;
template <class T, auto Body>
constexpr bool changes_self = first_is_mutable<T, typename FunctionTraits<decltype(Body)>::Params>;

template <class T, Text Sig, auto Body>
PyObject* method_entry(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) noexcept {
  return guarded<PyObject*>(nullptr, [&] {
    const Arguments arguments = Arguments::vectorcall(args, nargs, kwnames);
    if constexpr (Signature<Sig>::has_self && changes_self<T, Body>) {
      return call_with_arguments<Sig, Body>(arguments, value_of<T>(self)).release();
    } else if constexpr (Signature<Sig>::has_self) {
      return call_with_arguments<Sig, Body>(arguments, std::as_const(value_of<T>(self))).release();
    } else {
      return call_with_arguments<Sig, Body>(arguments).release();
    }
  });
}

template <class T, auto Body>
PyObject* unary_entry(PyObject* self) noexcept {
  return guarded<PyObject*>(nullptr, [&] { return Body(std::as_const(value_of<T>(self))).release(); });
}

template <class T, auto Body>
PyObject* getter_entry(PyObject* self, void*) noexcept {
  return guarded<PyObject*>(nullptr, [&] { return Body(std::as_const(value_of<T>(self))).release(); });
}

template <class T, auto Body>
PyObject* compare_entry(PyObject* self, PyObject* other, int op) noexcept {
  return guarded<PyObject*>(nullptr, [&] {
    switch (op) {
      case Py_EQ: return Body(std::as_const(value_of<T>(self)), Handle(other)).release();
      case Py_NE: return not_equal(self, other).release();
      default: return not_implemented().release();
    }
  });
}

template <class F>
void* slot_function(F* function) {
  return reinterpret_cast<void*>(function);
}

}  // namespace detail

template <BindingType T>
class ClassBuilder {
 public:
  // qualified_name is "{module}.{class}", "pelk.Name" or "pelk.time.TimePoint":
  // the class's __module__ and __name__.
  explicit ClassBuilder(const char* qualified_name) : qualified_name_(qualified_name) {}

  // The constructor; its signature, "Name(name)", is also the class's doc.
  template <Text Sig, auto Body>
  ClassBuilder& constructor() {
    static_assert(!Signature<Sig>::has_self, "a constructor's signature has no $self");
    doc_ = Signature<Sig>::doc.data();
    has_constructor_ = true;
    slots_.push_back({Py_tp_new, detail::slot_function(&detail::new_entry<T, Sig, Body>)});
    return *this;
  }

  // For a class without a constructor: an empty doc in place of none.
  ClassBuilder& empty_doc() {
    doc_ = "";
    return *this;
  }

  // An instance method ("name($self, ...)") or a static method ("name(...)").
  template <Text Sig, auto Body>
  ClassBuilder& method() {
    using S = Signature<Sig>;
    const int binding = S::has_self ? 0 : METH_STATIC;
    // The table's one function type; METH_FASTCALL | METH_KEYWORDS tells the
    // interpreter the entry's real type.
    const auto entry = reinterpret_cast<void (*)()>(&detail::method_entry<T, Sig, Body>);
    methods_.push_back(
        {S::name.data(), reinterpret_cast<PyCFunction>(entry), METH_FASTCALL | METH_KEYWORDS | binding, S::doc.data()});
    return *this;
  }

  // A read-only property without doc.
  template <Text Name, auto Body>
  ClassBuilder& property() {
    getters_.push_back({Name.chars, &detail::getter_entry<T, Body>, nullptr, nullptr, nullptr});
    return *this;
  }

  template <auto Body>
  ClassBuilder& str() {
    slots_.push_back({Py_tp_str, detail::slot_function(&detail::unary_entry<T, Body>)});
    return *this;
  }

  template <auto Body>
  ClassBuilder& repr() {
    slots_.push_back({Py_tp_repr, detail::slot_function(&detail::unary_entry<T, Body>)});
    return *this;
  }

  // Equality: Body answers ==; != is its opposite; orderings are not
  // implemented; the instances are unhashable.
  template <auto Body>
  ClassBuilder& equality() {
    slots_.push_back({Py_tp_richcompare, detail::slot_function(&detail::compare_entry<T, Body>)});
    slots_.push_back({Py_tp_hash, detail::slot_function(&PyObject_HashNotImplemented)});
    return *this;
  }

  Ref build(Handle module) {
    // The class object refers to its method and property tables for as long
    // as it lives. The first build's tables serve the class in every
    // interpreter and are never freed, as a class object of an interpreter
    // that has ended may still point to them.
    static Tables* const tables = new Tables{terminated(std::move(methods_)), terminated(std::move(getters_))};

    std::vector<PyType_Slot> slots = slots_;
    slots.push_back({Py_tp_dealloc, detail::slot_function(&detail::dealloc_entry<T>)});
    slots.push_back({Py_tp_methods, tables->methods.data()});
    slots.push_back({Py_tp_getset, tables->getters.data()});
    if (doc_ != nullptr) slots.push_back({Py_tp_doc, const_cast<char*>(doc_)});
    slots.push_back({0, nullptr});

    // No Py_TPFLAGS_BASETYPE: the class cannot be subclassed. A class without
    // a constructor must not get object's, which would leave the value unmade.
    const unsigned flags = Py_TPFLAGS_DEFAULT | (has_constructor_ ? 0 : Py_TPFLAGS_DISALLOW_INSTANTIATION);
    PyType_Spec spec{qualified_name_, static_cast<int>(sizeof(Instance<T>)), 0, flags, slots.data()};
    return make_class(module, spec, doc_);
  }

 private:
  struct Tables {
    std::vector<PyMethodDef> methods;
    std::vector<PyGetSetDef> getters;
  };

  // The table with its end entry.
  template <class Entry>
  static std::vector<Entry> terminated(std::vector<Entry> entries) {
    entries.push_back({});
    return entries;
  }

  const char* qualified_name_;
  const char* doc_ = nullptr;
  bool has_constructor_ = false;
  std::vector<PyType_Slot> slots_;
  std::vector<PyMethodDef> methods_;
  std::vector<PyGetSetDef> getters_;
};

}  // namespace pelk::py
