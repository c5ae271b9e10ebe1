// The class PermissionLevel of pelk.chain.

#include <Python.h>

#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "chain.hpp"
#include "convert.hpp"
#include "pelk/bytes.hpp"
#include "py/class.hpp"
#include "py/error.hpp"
#include "py/object.hpp"
#include "py/read.hpp"
#include "util.hpp"

namespace pelk::python {
namespace {

// Both names must parse, and the actor is parsed first, so a bad actor ends the conversion before
// the permission text is read. Callers treat the empty result as a Python error already set by
// parse_name: level_new returns a null Ref and level_of_shape reports kRaised.
std::optional<chain::PermissionLevel> level_from_texts(std::string_view actor, std::string_view permission) {
  const auto actor_name = parse_name(actor);
  if (!actor_name) return std::nullopt;
  const auto permission_name = parse_name(permission);
  if (!permission_name) return std::nullopt;
  return chain::PermissionLevel{*actor_name, *permission_name};
}

// The two str of a tuple (or subclass) of exactly two str; Mismatch
// otherwise. Never raises.
py::Read<std::pair<py::Handle, py::Handle>> pair_of_texts(py::Handle object) {
  // PyTuple_Check also accepts tuple subclasses. The size is checked before PyTuple_GET_ITEM
  // because that macro does no bounds check. The two items are borrowed, so the handles hold no
  // reference of their own.
  if (!PyTuple_Check(object.get()) || PyTuple_GET_SIZE(object.get()) != 2) return py::kMismatch;
  py::Handle first = PyTuple_GET_ITEM(object.get(), 0);
  py::Handle second = PyTuple_GET_ITEM(object.get(), 1);
  if (!PyUnicode_Check(first.get()) || !PyUnicode_Check(second.get())) return py::kMismatch;
  return std::pair{first, second};
}

// The type is passed through to py::make, so a Python subclass of PermissionLevel gets an instance
// of its own type. A null Ref means a name failed to parse, and that error stays set.
py::Ref level_new(PyTypeObject* type, std::string_view actor, std::string_view permission) {
  auto level = level_from_texts(actor, permission);
  if (!level) return {};
  return py::make(type, PyPermissionLevel{*level});
}

// Accepts anything level_of_shape reads, and raises ValueError for any other shape. Unlike
// level_new, no type is passed, so the result is always of the base class.
py::Ref level_from_py(py::Handle other) {
  auto level = permission_level_from_py(other);
  if (!level) return {};
  return py::make(PyPermissionLevel{*level});
}

// Each access builds a new str from the name's text.
py::Ref actor(const PyPermissionLevel& self) { return py::str(self.value.actor.text()); }
py::Ref permission(const PyPermissionLevel& self) { return py::str(self.value.permission.text()); }

py::Ref level_str(const PyPermissionLevel& self) { return py::str(self.value.to_string()); }

// The class object and the level's to_string text both go to class_repr, so repr and str show the
// same text.
py::Ref level_repr(const PyPermissionLevel& self) {
  return class_repr(py::Class<PyPermissionLevel>::object(), self.value.to_string());
}

// Whether the level's two name texts are exactly these; a text that cannot
// be read as UTF-8 equals no name.
bool texts_equal(const chain::PermissionLevel& level, py::Handle actor, py::Handle permission) {
  // Both texts are read before either is compared. The `&&` chain compares names only when both
  // texts were readable.
  const auto actor_text = py::utf8_if_text(actor);
  const auto permission_text = py::utf8_if_text(permission);
  return actor_text && permission_text && level.actor.text() == *actor_text &&
         level.permission.text() == *permission_text;
}

// A dict of exactly the keys "actor" and "permission" whose values are str:
// compared as a pair of texts. A value the converter cannot read as text
// makes it unequal, unless reading it raised.
py::Ref equals_dict(const chain::PermissionLevel& level, py::Handle dict) {
  // The size is checked first, so a dict with any third key is unequal without a lookup. For
  // example, {"actor": "a", "permission": "b", "x": 1} gives False.
  if (PyDict_GET_SIZE(dict.get()) != 2) return py::boolean(false);
  const auto actor = py::dict_item(dict, "actor");
  if (actor.raised()) return {};
  const auto permission = py::dict_item(dict, "permission");
  if (permission.raised()) return {};
  if (!actor || !permission) return py::boolean(false);
  // A value that is not a str fails with a non-Python kind, so the result is False. A Python-kind
  // failure is re-raised, so the comparison propagates it instead of answering.
  for (py::Handle value : {py::Handle(*actor), py::Handle(*permission)}) {
    auto text = text_from_py(value);
    if (text.ok()) continue;
    if (text.error().kind() == ConvertError::Kind::Python) return std::move(text).error().raise();
    return py::boolean(false);
  }
  return py::boolean(texts_equal(level, *actor, *permission));
}

// Shapes are tried in order: a pair of texts, then a dict, then a PermissionLevel. Anything else
// gives False, including a tuple of the wrong size or with non-str items.
py::Ref level_equals(const PyPermissionLevel& self, py::Handle other) {
  if (const auto pair = pair_of_texts(other)) return py::boolean(texts_equal(self.value, pair->first, pair->second));
  if (PyDict_Check(other.get())) return equals_dict(self.value, other);
  if (py::Class<PyPermissionLevel>::check(other)) {
    return py::boolean(self.value == py::value_of<PyPermissionLevel>(other.get()).value);
  }
  return py::boolean(false);
}

}  // namespace

// Returns kMismatch only when the shape is wrong, so the caller can report the object. kRaised
// means a Python error is set, either from reading UTF-8 or from parsing a name.
py::Read<chain::PermissionLevel> level_of_shape(py::Handle other) {
  if (py::Class<PyPermissionLevel>::check(other)) return py::value_of<PyPermissionLevel>(other.get()).value;
  const auto pair = pair_of_texts(other);
  if (!pair) return py::kMismatch;
  const auto actor_text = py::utf8(pair->first);
  if (!actor_text) return py::kRaised;
  const auto permission_text = py::utf8(pair->second);
  if (!permission_text) return py::kRaised;
  const auto level = level_from_texts(*actor_text, *permission_text);
  if (!level) return py::kRaised;
  return *level;
}

// A mismatch becomes a ValueError showing the object's shown_str and the str of its type. If
// either of those fails, its own error is left set instead.
std::optional<chain::PermissionLevel> permission_level_from_py(py::Handle other) {
  const auto level = level_of_shape(other);
  if (level) return *level;
  if (level.raised()) return std::nullopt;
  py::Ref shown = shown_str(other);
  if (!shown) return std::nullopt;
  py::Ref type = py::Ref::steal(PyObject_Str(reinterpret_cast<PyObject*>(other.type())));
  if (!type) return std::nullopt;
  PyErr_Format(PyExc_ValueError, "Cannot create PermissionLevel from object: %U [%U]", shown.get(), type.get());
  return std::nullopt;
}

// str and repr use separate functions, and equality is routed through level_equals.
py::Ref PyPermissionLevel::create_class(py::Handle module) {
  return py::ClassBuilder<PyPermissionLevel>("pelk.chain.PermissionLevel")
      .constructor<"PermissionLevel(actor, permission)", &level_new>()
      .method<"from_py(other)", &level_from_py>()
      .property<"actor", &actor>()
      .property<"permission", &permission>()
      .method<"__bytes__($self)", &value_bytes<PyPermissionLevel>>()
      .str<&level_str>()
      .repr<&level_repr>()
      .equality<&level_equals>()
      .build(module);
}

}  // namespace pelk::python
