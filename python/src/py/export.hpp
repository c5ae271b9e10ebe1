#pragma once
// The module export hook of newer interpreters, PyModExport_<name>, which
// returns a module's slot table (name, doc and exec step as slots) in place
// of a definition. The interpreters this module builds for before that hook
// neither call it nor declare its slot IDs and records, so they are declared
// here when the headers lack them.

#include <Python.h>

#include <cstdint>

#ifndef Py_mod_multiple_interpreters
#define Py_mod_multiple_interpreters 3
#endif
#ifndef Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED
#define Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED ((void*)0)
#endif
#ifndef Py_mod_abi
#define Py_mod_abi 5
#endif
#ifndef Py_mod_name
#define Py_mod_name 6
#endif
#ifndef Py_mod_doc
#define Py_mod_doc 7
#endif
#ifndef PyABIInfo_GIL
#define PyABIInfo_GIL 0x0002
#endif
#ifndef PyABIInfo_FREETHREADED
#define PyABIInfo_FREETHREADED 0x0004
#endif
#ifndef PyMODEXPORT_FUNC
#define PyMODEXPORT_FUNC extern "C" Py_EXPORTED_SYMBOL PyModuleDef_Slot*
#endif

namespace pelk::py {

#ifdef PyABIInfo_VAR
using AbiInfo = PyABIInfo;
#else
// What the interpreter checks before it uses a slot table: the version of
// this record's layout and the interpreter ABI the module was built for.
struct AbiInfo {
  std::uint8_t abiinfo_major_version;
  std::uint8_t abiinfo_minor_version;
  std::uint16_t flags;
  std::uint32_t build_version;
  std::uint32_t abi_version;
};
#endif

// This module uses the full API of the interpreter it is built with, so it
// loads only into that minor version, with or without the GIL as built.
inline AbiInfo abi_info{1, 0,
#ifdef Py_GIL_DISABLED
                        PyABIInfo_FREETHREADED,
#else
                        PyABIInfo_GIL,
#endif
                        PY_VERSION_HEX, PY_VERSION_HEX};

// Fills definition from a slot table of the export hook's form: the name and
// doc slots become its fields, and the slots that a definition can carry with
// these headers are copied into slots (room for the whole table needed).
void fill_definition(PyModuleDef& definition, const PyModuleDef_Slot* table, PyModuleDef_Slot* slots);

}  // namespace pelk::py
