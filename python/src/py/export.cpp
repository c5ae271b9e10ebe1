#include "py/export.hpp"

namespace pelk::py {
namespace {

// Whether a module definition built with these headers accepts the slot: an
// older interpreter refuses a definition with a slot ID it does not know.
bool definition_carries(int slot) {
  switch (slot) {
    case Py_mod_create:
    case Py_mod_exec:
      return true;
#if PY_VERSION_HEX >= 0x030C0000
    case Py_mod_multiple_interpreters:
      return true;
#endif
    default:
      return false;
  }
}

}  // namespace

void fill_definition(PyModuleDef& definition, const PyModuleDef_Slot* table, PyModuleDef_Slot* slots) {
  definition.m_slots = slots;
  for (const PyModuleDef_Slot* entry = table; entry->slot != 0; ++entry) {
    if (entry->slot == Py_mod_name) {
      definition.m_name = static_cast<const char*>(entry->value);
    } else if (entry->slot == Py_mod_doc) {
      definition.m_doc = static_cast<const char*>(entry->value);
    } else if (definition_carries(entry->slot)) {
      *slots++ = *entry;
    }
  }
  *slots = {0, nullptr};
}

}  // namespace pelk::py
