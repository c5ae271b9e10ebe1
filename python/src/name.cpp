// The class Name of the top module pelk.

#include "name.hpp"

#include <Python.h>

#include <string_view>

#include "py/class.hpp"
#include "py/object.hpp"
#include "util.hpp"

namespace pelk::python {
namespace {

py::Ref name_new(PyTypeObject* type, std::string_view text) {
  const auto name = parse_name(text);
  if (!name) return {};
  return py::make(type, PyName{*name});
}

py::Ref name_str(const PyName& self) { return py::str(self.value.text()); }

py::Ref name_repr(const PyName& self) { return class_repr(py::Class<PyName>::object(), self.value.text()); }

// A text by its exact characters ("eosio." is not the name eosio), a Name by
// value, anything else (a text with a lone surrogate too) is unequal.
py::Ref name_equals(const PyName& self, py::Handle other) {
  if (const auto text = py::utf8_if_text(other)) return py::boolean(self.value == *text);
  if (py::Class<PyName>::check(other)) return py::boolean(self.value == py::value_of<PyName>(other.get()).value);
  return py::boolean(false);
}

}  // namespace

py::Ref PyName::create_class(py::Handle module) {
  return py::ClassBuilder<PyName>("pelk.Name")
      .constructor<"Name(name)", &name_new>()
      .method<"__bytes__($self)", &value_bytes<PyName>>()
      .str<&name_str>()
      .repr<&name_repr>()
      .equality<&name_equals>()
      .build(module);
}

}  // namespace pelk::python
