/*
 * Raises Python exceptions from C++ text and moves the current exception out of the interpreter
 * and back. fetch_exception and restore_exception work as a pair: add_note uses them to take the
 * exception out, call its add_note method, and put it back.
 */
#include "py/error.hpp"

#include <string>
#include <utility>

#include "py/kept.hpp"

namespace pelk::py {
namespace {

// Bytes that are not valid UTF-8 become U+FFFD, so building a message never raises a decode error.
Ref text_replacing_errors(std::string_view utf8) {
  return Ref::steal(PyUnicode_DecodeUTF8(utf8.data(), static_cast<Py_ssize_t>(utf8.size()), "replace"));
}

Kept panic_class;

}  // namespace

Ref raise(PyObject* exception_type, std::string_view message) {
  Ref text = text_replacing_errors(message);
  if (text) PyErr_SetObject(exception_type, text.get());
  return {};
}

Ref raise_not_instance(Handle object, std::string_view target) {
  Ref type_name = Ref::steal(PyType_GetQualName(object.type()));
  if (!type_name) return {};
  Ref target_text = text_replacing_errors(target);
  if (!target_text) return {};
  PyErr_Format(PyExc_TypeError, "'%U' object is not an instance of '%U'", type_name.get(), target_text.get());
  return {};
}

Ref fetch_exception() {
#if PY_VERSION_HEX >= 0x030C0000
  return Ref::steal(PyErr_GetRaisedException());
#else
  // Older interpreters keep the exception as three parts. Normalising turns value into an
  // instance, and the traceback is attached to it so that one object carries everything.
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  Ref owned_type = Ref::steal(type);
  Ref exception = Ref::steal(value);
  Ref owned_traceback = Ref::steal(traceback);
  if (exception && owned_traceback) PyException_SetTraceback(exception.get(), owned_traceback.get());
  return exception;
#endif
}

void restore_exception(Ref exception) {
  if (!exception) return;
#if PY_VERSION_HEX >= 0x030C0000
  PyErr_SetRaisedException(exception.release());
#else
  // PyErr_Restore steals all three references, so the type is taken as a new reference of its own.
  Ref type = Ref::borrow(reinterpret_cast<PyObject*>(Py_TYPE(exception.get())));
  Ref traceback = Ref::steal(PyException_GetTraceback(exception.get()));
  PyErr_Restore(type.release(), exception.release(), traceback.release());
#endif
}

void add_note(std::string_view note) {
  Ref exception = fetch_exception();
  if (!exception) return;
  Ref text = text_replacing_errors(note);
  Ref added = text ? Ref::steal(PyObject_CallMethod(exception.get(), "add_note", "O", text.get())) : Ref();
  // Adding the note can fail and set a new error. Clearing that error before restoring leaves the
  // original exception as it was.
  if (!added) PyErr_Clear();
  restore_exception(std::move(exception));
}

PyObject* panic_exception() {
  // panic_class is null before first use and again after its interpreter ends, so a later
  // interpreter gets a new class.
  if (!panic_class) {
    Ref made = Ref::steal(PyErr_NewException("pelk.PanicException", PyExc_BaseException, nullptr));
    if (!made || !panic_class.keep(std::move(made))) return nullptr;
  }
  return panic_class.get();
}

void raise_panic(std::string_view message) noexcept {
  PyObject* panic = panic_exception();
  if (panic != nullptr) (void)raise(panic, message);
}

}  // namespace pelk::py
