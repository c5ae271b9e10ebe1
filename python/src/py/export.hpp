#pragma once
// The module export hook, PyModExport_<name>, which returns a module's slot
// table (name, doc and exec step as slots) in place of a definition.
//
// From 3.15 on, the interpreter's headers declare the hook, its PySlot record
// and the slot IDs. The interpreters before it neither call the hook nor
// declare any of that, so for them the table is made of PyModuleDef_Slot
// records with the IDs and the ABI record declared here.

#include <Python.h>

#include <cstdint>

#if PY_VERSION_HEX < 0x030F0000
#ifndef Py_mod_multiple_interpreters
#define Py_mod_multiple_interpreters 3
#endif
#ifndef Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED
#define Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED ((void*)0)
#endif
#define Py_mod_abi 5
#define Py_mod_name 6
#define Py_mod_doc 7
#define PyMODEXPORT_FUNC extern "C" Py_EXPORTED_SYMBOL PyModuleDef_Slot*
#endif

namespace pelk::py {

#if PY_VERSION_HEX >= 0x030F0000

using ExportSlot = PySlot;
using AbiInfo = PyABIInfo;

// An entry of an export table whose value, and all it points to, lives
// unchanged as long as the process, so the interpreter need not copy it.
inline ExportSlot static_slot(int id, const void* value) {
  return PySlot_PTR_STATIC(static_cast<std::uint16_t>(id), const_cast<void*>(value));
}

#else

using ExportSlot = PyModuleDef_Slot;

// What the interpreter checks before it uses a slot table: the version of
// this record's layout and the interpreter ABI the module was built for.
struct AbiInfo {
  std::uint8_t abiinfo_major_version;
  std::uint8_t abiinfo_minor_version;
  std::uint16_t flags;
  std::uint32_t build_version;
  std::uint32_t abi_version;
};

inline ExportSlot static_slot(int id, const void* value) { return {id, const_cast<void*>(value)}; }

#endif

// The entry that ends an export table.
inline constexpr ExportSlot kEndSlot{};

// The value of the Py_mod_abi slot: the interpreter ABI this module was built
// for, the full API of one minor version, with or without the GIL as built.
AbiInfo& abi_info();

// Fills definition from an export table: the name and doc slots become its
// fields, and the slots that a definition can carry with these headers are
// copied into slots (room for the whole table needed).
void fill_definition(PyModuleDef& definition, const ExportSlot* table, PyModuleDef_Slot* slots);

}  // namespace pelk::py
