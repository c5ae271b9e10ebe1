/*
 * Matches one call's arguments to the parameter names of a text signature and converts a str
 * parameter to UTF-8. match_arguments fills one slot per parameter: positional values first, then
 * keyword values found by name. It raises TypeError for too many positional values, a non-str or
 * unknown keyword, a keyword naming a slot already filled by position, or a slot left empty.
 * Errors about a single parameter carry the processing note.
 */
#include "py/arguments.hpp"

#include <algorithm>
#include <string>

#include "pelk/secret.hpp"
#include "py/object.hpp"

namespace pelk::py {
namespace {

std::string call_name(std::string_view function) { return std::string(function) + "()"; }

// With accepted 1 and given 2 the message reads "f() takes 1 positional argument but 2 were
// given"; the plural follows each count.
std::string surplus_message(std::string_view function, std::size_t accepted, std::size_t given) {
  return call_name(function) + " takes " + std::to_string(accepted) + " positional argument" +
         (accepted == 1 ? "" : "s") + " but " + std::to_string(given) + (given == 1 ? " was" : " were") + " given";
}

// A TypeError about one parameter, with its note.
bool parameter_error(std::string_view name, const std::string& message) {
  (void)raise(PyExc_TypeError, message);
  add_processing_note(name);
  return false;
}

// Puts one keyword argument in its parameter's place.
bool match_keyword(std::string_view function, std::span<const std::string_view> parameters,
                   std::size_t positional_count, Handle key, PyObject* value, std::span<PyObject*> out) {
  if (!PyUnicode_Check(key.get())) return failed(raise(PyExc_TypeError, "keywords must be strings"));
  const auto name = utf8(key);
  if (!name) return false;
  // Names are compared by their exact UTF-8 text against the signature's names.
  const auto found = std::find(parameters.begin(), parameters.end(), *name);
  if (found == parameters.end()) {
    // The name may come from a caller's mapping (f(**values)), so it is
    // quoted as any text of a caller's.
    return failed(raise(PyExc_TypeError,
                        call_name(function) + " got an unexpected keyword argument '" + shown_text(*name) + "'"));
  }
  const auto index = static_cast<std::size_t>(found - parameters.begin());
  // Positional values fill slots 0 to positional_count - 1, so a keyword landing there repeats
  // one: for parameters (a, b), f(1, a=2) gives index 0 < 1 and raises "multiple values for
  // argument 'a'".
  if (index < positional_count) {
    return parameter_error(*found, call_name(function) + " got multiple values for argument '" + std::string(*found) + "'");
  }
  out[index] = value;
  return true;
}

}  // namespace

void add_processing_note(std::string_view name) {
  add_note("while processing '" + std::string(name) + "'");
}

bool match_arguments(std::string_view function, std::span<const std::string_view> parameters,
                     const Arguments& arguments, std::span<PyObject*> out) {
  const std::size_t given = arguments.positional.size();
  if (given > parameters.size()) {
    return failed(raise(PyExc_TypeError, surplus_message(function, parameters.size(), given)));
  }
  // Every slot starts null so that the final loop can tell which parameters got no value.
  std::fill(out.begin(), out.end(), nullptr);
  std::copy(arguments.positional.begin(), arguments.positional.end(), out.begin());

  if (arguments.keyword_names != nullptr) {
    const Py_ssize_t count = PyTuple_GET_SIZE(arguments.keyword_names);
    for (Py_ssize_t i = 0; i < count; ++i) {
      // In the vectorcall layout, the value for keyword_names[i] sits right after the positional
      // values.
      PyObject* value = arguments.positional.data()[given + static_cast<std::size_t>(i)];
      if (!match_keyword(function, parameters, given, PyTuple_GET_ITEM(arguments.keyword_names, i), value, out)) {
        return false;
      }
    }
  }
  if (arguments.keyword_dict != nullptr) {
    Py_ssize_t position = 0;
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    while (PyDict_Next(arguments.keyword_dict, &position, &key, &value)) {
      if (!match_keyword(function, parameters, given, key, value, out)) return false;
    }
  }

  // Only the first empty slot, in parameter order, is reported.
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (out[i] == nullptr) {
      return parameter_error(parameters[i], call_name(function) + " missing required argument '" +
                                                std::string(parameters[i]) + "'");
    }
  }
  return true;
}

std::optional<std::string_view> Parameter<std::string_view>::convert(Handle object) {
  if (!PyUnicode_Check(object.get())) {
    (void)raise_not_instance(object, "str");
    return std::nullopt;
  }
  return utf8(object);
}

}  // namespace pelk::py
