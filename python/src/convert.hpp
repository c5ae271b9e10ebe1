#pragma once
// The converter between Python objects and JSON-like values: action data,
// transactions given as dicts and the parameters of node calls are read from
// Python objects; decoded data, node replies and the serialized forms of core
// values (to_dict) are written as new Python objects.

#include <Python.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pelk/error.hpp"
#include "pelk/json/value.hpp"
#include "pelk/result.hpp"
#include "pelk/serialize.hpp"
#include "py/ref.hpp"

namespace pelk::python {

// Why a Python object could not be read as a JSON-like value. Holds Python
// objects, so it lives and dies with the interpreter lock held.
class ConvertError final : public Error {
 public:
  enum class Kind : std::uint8_t {
    Python,           // the interpreter raised while the object was read
    CustomMessage,    // "JSON number out of range", "invalid type: ..."
    UnsupportedType,  // "unsupported type {name}"
    UnexpectedType,   // "unexpected type: '{type}' object is not an instance of '{target}'"
  };

  // Takes the interpreter's current exception out of it.
  static ConvertError python_error();
  static ConvertError custom(std::string message);
  static ConvertError unsupported_type(py::Handle object);
  static ConvertError unexpected_type(py::Handle object, std::string_view target);

  Kind kind() const { return kind_; }
  // For a Python error: the exception type's qualified name, ": " and its
  // str() (": <exception str() failed>" when str() raises).
  std::string message() const override;

  // Raises the converter's own exception and returns a null Ref: a Python
  // error as it was raised, a custom message as Exception, the two type
  // errors as TypeError.
  py::Ref raise() &&;

 private:
  ConvertError(Kind kind, std::string text, py::Ref exception)
      : kind_(kind), text_(std::move(text)), exception_(std::move(exception)) {}

  Kind kind_;
  std::string text_;
  py::Ref exception_;
};

// A JSON-like value read from Python objects, holding the str objects whose
// texts it borrows: a long text (a contract's code in hex) is not copied,
// and the value is good for as long as this lives. Holds Python objects, so
// it lives and dies with the interpreter lock held.
class BorrowedJson {
 public:
  const json::Value& value() const { return value_; }

 private:
  friend Result<BorrowedJson, ConvertError> json_from_py(py::Handle object);
  BorrowedJson(json::Value value, std::vector<py::Ref> owners) : value_(std::move(value)), owners_(std::move(owners)) {}

  json::Value value_;
  std::vector<py::Ref> owners_;
};

// Reads object as a JSON-like value. Reads through the interpreter (and so
// possibly through the caller's own classes) and never changes the object.
// Data nested deeper than the interpreter's recursion limit, or than the
// converter's own fixed cap, fails with RecursionError.
Result<BorrowedJson, ConvertError> json_from_py(py::Handle object);

// The text of a str (or an instance of a subclass) as the converter reads
// one: an UnexpectedType error for any other object, a Python error for a
// text that cannot be encoded as UTF-8. The text lives as long as object.
Result<std::string_view, ConvertError> text_from_py(py::Handle object);

// Builds Python objects; a writer of the generic serialization interface.
// Maps become dicts, sequences lists, tuples (pairs) tuples. A failure of the
// interpreter (memory) is kept and the rest of the writing ignored.
class PyWriter {
 public:
  void null();
  void boolean(bool value);
  void int64(std::int64_t value);
  void uint64(std::uint64_t value);
  void float64(double value);
  void string(std::string_view text);
  void hex(std::span<const std::uint8_t> bytes);
  void begin_seq(std::size_t n);
  void end_seq() { close(); }
  void begin_tuple(std::size_t n);
  void end_tuple() { close(); }
  void begin_map(std::size_t n);
  void key(std::string_view text);
  void end_map() { close(); }

  // The object written; null with the exception set when writing failed.
  py::Ref take() &&;

 private:
  // Object keys repeat (every row of a node's table has the same members):
  // the str made for a short key is kept and handed out again, so it is
  // made and hashed once per writing.
  class KeyCache {
   public:
    py::Ref get(std::string_view text);

   private:
    static constexpr std::size_t kSlots = 64;
    static constexpr std::size_t kLongestKey = 32;
    struct Slot {
      std::string text;
      py::Ref str;
    };
    std::array<Slot, kSlots> slots_;
  };
  // Made only once a writing has met this many keys, so that small ones
  // (a dict form, decoded action data) do not pay for it.
  static constexpr int kKeysBeforeCache = 64;

  enum class Container : std::uint8_t { List, Tuple, Dict };
  struct Open {
    Container kind;
    py::Ref object;  // null once writing has failed
    Py_ssize_t next = 0;
    py::Ref key;
  };

  void open(Container kind, py::Ref object);
  void close();
  void put(py::Ref value);

  std::vector<Open> open_;
  py::Ref root_;
  bool failed_ = false;
  int keys_seen_ = 0;
  std::unique_ptr<KeyCache> key_cache_;
};

// The serialized form of value (a JSON-like value, or a core value with a
// serialized form) as a new Python object; null with the exception set on a
// failure of the interpreter.
template <class T>
py::Ref to_py(const T& value) {
  PyWriter writer;
  serialize(writer, value);
  return std::move(writer).take();
}

}  // namespace pelk::python
