#include "py/class.hpp"

#include <cstring>

namespace pelk::py {

Ref not_equal(Handle self, Handle other) {
  Ref equal = Ref::steal(PyObject_RichCompare(self.get(), other.get(), Py_EQ));
  if (!equal) return {};
  const int truth = PyObject_IsTrue(equal.get());
  if (truth < 0) return {};
  return boolean(truth == 0);
}

Ref make_class(Handle module, PyType_Spec& spec, const char* doc) {
  Ref made = Ref::steal(PyType_FromModuleAndSpec(module.get(), &spec, nullptr));
  if (!made || doc == nullptr) return made;
  auto* type = reinterpret_cast<PyTypeObject*>(made.get());
  if (type->tp_doc != nullptr && std::strcmp(type->tp_doc, doc) == 0) return made;

  // The interpreter keeps only the part of a spec's doc after the signature,
  // and reads __text_signature__ from tp_doc: put the whole doc back.
  const std::size_t size = std::strlen(doc) + 1;
  auto* copy = static_cast<char*>(PyObject_Malloc(size));
  if (copy == nullptr) {
    PyErr_NoMemory();
    return {};
  }
  std::memcpy(copy, doc, size);
  PyObject_Free(const_cast<char*>(type->tp_doc));
  type->tp_doc = copy;
  PyType_Modified(type);
  return made;
}

std::string_view short_name(PyTypeObject* type) {
  const std::string_view name = type->tp_name;
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

}  // namespace pelk::py
