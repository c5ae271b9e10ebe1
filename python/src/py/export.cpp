#include "py/export.hpp"

namespace pelk::py {
namespace {

#if PY_VERSION_HEX >= 0x030F0000

PyABIInfo_VAR(module_abi);

int slot_id(const ExportSlot& entry) { return entry.sl_id; }
void* slot_value(const ExportSlot& entry) { return entry.sl_ptr; }

#else

// The flag of the record for the ABI this build has: free-threaded or with
// the GIL.
#ifdef Py_GIL_DISABLED
constexpr std::uint16_t kAbiThreading = 0x0004;
#else
constexpr std::uint16_t kAbiThreading = 0x0002;
#endif

AbiInfo module_abi{1, 0, kAbiThreading, PY_VERSION_HEX, PY_VERSION_HEX};

int slot_id(const ExportSlot& entry) { return entry.slot; }
void* slot_value(const ExportSlot& entry) { return entry.value; }

#endif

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

AbiInfo& abi_info() { return module_abi; }

void fill_definition(PyModuleDef& definition, const ExportSlot* table, PyModuleDef_Slot* slots) {
  definition.m_slots = slots;
  for (const ExportSlot* entry = table; slot_id(*entry) != 0; ++entry) {
    const int id = slot_id(*entry);
    if (id == Py_mod_name) {
      definition.m_name = static_cast<const char*>(slot_value(*entry));
    } else if (id == Py_mod_doc) {
      definition.m_doc = static_cast<const char*>(slot_value(*entry));
    } else if (definition_carries(id)) {
      *slots++ = {id, slot_value(*entry)};
    }
  }
  *slots = {0, nullptr};
}

}  // namespace pelk::py
