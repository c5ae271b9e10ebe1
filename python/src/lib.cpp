#include <Python.h>

static PyModuleDef_Slot pelk_slots[] = {{0, nullptr}};
static PyModuleDef pelk_module = {PyModuleDef_HEAD_INIT, "pelk", nullptr, 0, nullptr, pelk_slots, nullptr, nullptr, nullptr};

PyMODINIT_FUNC PyInit_pelk(void) { return PyModuleDef_Init(&pelk_module); }
