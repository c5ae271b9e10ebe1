#include "convert.hpp"

#include <algorithm>
#include <cassert>
#include <optional>
#include <utility>

#include "pelk/hex.hpp"
#include "pelk/json/member_index.hpp"
#include "py/error.hpp"
#include "py/kept.hpp"
#include "py/object.hpp"
#include "py/read.hpp"
#include "util.hpp"

namespace pelk::python {
namespace {

// How deep the converter follows nested containers, whatever the
// interpreter's recursion limit: the core copies, writes and destroys
// JSON-like values recursively, so a raised sys.setrecursionlimit must not
// let deeper data through to exhaust the C stack.
constexpr int kMaxDepth = 1000;
constexpr char kRecursionWhere[] = " while converting a Python object";
constexpr char kRecursionMessage[] = "maximum recursion depth exceeded while converting a Python object";

constexpr Py_ssize_t kMostItemsReserved = 4096;

// A shorter text fits a std::string's own buffer: copying it costs less than
// holding its str.
constexpr std::size_t kShortestBorrowed = 16;

constexpr char kOutOfRange[] = "JSON number out of range";
constexpr char kByteArray[] = "invalid type: byte array, expected any valid JSON value";
constexpr char kIntTooLarge[] = "Python int larger than 128 bits";

// The qualified name of object's type; "unknown" when it cannot be read.
std::string type_name(py::Handle object) {
  py::Ref name = py::Ref::steal(PyType_GetQualName(object.type()));
  const auto text = name ? py::utf8(name) : std::nullopt;
  if (!text) {
    PyErr_Clear();
    return "unknown";
  }
  return std::string(*text);
}

// collections.abc.Sequence and Mapping, imported on first need and kept
// while the interpreter lives.
PyObject* abc_class(py::Kept& kept, const char* name) {
  if (!kept) {
    py::Ref abc = py::Ref::steal(PyImport_ImportModule("collections.abc"));
    if (!abc) return nullptr;
    py::Ref cls = py::Ref::steal(PyObject_GetAttrString(abc.get(), name));
    if (!cls || !kept.keep(std::move(cls))) return nullptr;
  }
  return kept.get();
}

py::Kept sequence_abc;
py::Kept mapping_abc;

// isinstance(object, cls).
std::optional<bool> is_instance_of_abc(py::Handle object, py::Kept& kept, const char* name) {
  PyObject* cls = abc_class(kept, name);
  const int is_instance = cls == nullptr ? -1 : PyObject_IsInstance(object.get(), cls);
  if (is_instance < 0) return std::nullopt;
  return is_instance == 1;
}

// `a op b` by int's own comparison, which no subclass can override.
bool int_compare(py::Handle a, py::Handle b, int op) {
  py::Ref result = py::Ref::steal(PyLong_Type.tp_richcompare(a.get(), b.get(), op));
  return result.get() == Py_True;
}

// The Python int made from a decimal text, kept while the interpreter lives.
PyObject* kept_int(py::Kept& kept, const char* decimal) {
  if (!kept) {
    py::Ref made = py::Ref::steal(PyLong_FromString(decimal, nullptr, 10));
    if (!made || !kept.keep(std::move(made))) return nullptr;
  }
  return kept.get();
}

py::Kept two_to_the_128;
py::Kept minus_two_to_the_127;

// Item i of a list that may have shrunk since its length was taken: the
// interpreter's IndexError rather than a read past its end.
py::Ref list_item(py::Handle list, Py_ssize_t i) {
  if (i >= PyList_GET_SIZE(list.get())) return py::raise(PyExc_IndexError, "list index out of range");
  return py::Ref::borrow(PyList_GET_ITEM(list.get(), i));
}

// Reads one object. The first failure is kept in error and ends the whole
// reading; out is then left in any state and dropped by the caller. The
// texts that out borrows belong to the str objects in owners.
class Reader {
 public:
  bool read(py::Handle object, json::Value& out);
  std::optional<ConvertError> error;
  std::vector<py::Ref> owners;

 private:
  // One level of nesting, entered for each container read.
  class Nesting {
   public:
    explicit Nesting(Reader& reader) : reader_(reader) { entered_ = reader.enter(); }
    ~Nesting() {
      if (entered_) reader_.leave();
    }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    explicit operator bool() const { return entered_; }

   private:
    Reader& reader_;
    bool entered_;
  };

  bool enter();
  void leave();

  bool fail(ConvertError failure) {
    error.emplace(std::move(failure));
    return false;
  }
  bool python_error() { return fail(ConvertError::python_error()); }

  bool read_by_protocols(py::Handle object, json::Value& out);
  bool read_int(py::Handle object, json::Value& out);
  bool read_int_beyond_64_bits(py::Handle object);
  bool read_str(py::Handle object, json::Value& out);
  template <class ItemAt>
  bool read_items(Py_ssize_t size, ItemAt item_at, json::Value& out);
  bool read_list(py::Handle list, json::Value& out);
  bool read_tuple(py::Handle tuple, json::Value& out);
  bool read_sequence(py::Handle sequence, json::Value& out);
  bool read_set(py::Handle set, json::Value& out);
  bool read_dict(py::Handle dict, json::Value& out);
  bool read_mapping(py::Handle mapping, json::Value& out);
  bool read_dataclass(py::Handle object, py::Handle fields, json::Value& out);
  bool read_member(py::Handle key, py::Handle value, bool key_may_repeat, json::Object& members,
                   json::MemberIndex& index);

  int depth_ = 0;
};

bool Reader::enter() {
  if (depth_ >= kMaxDepth) {
    PyErr_SetString(PyExc_RecursionError, kRecursionMessage);
    return python_error();
  }
  if (Py_EnterRecursiveCall(kRecursionWhere) != 0) return python_error();
  ++depth_;
  return true;
}

void Reader::leave() {
  --depth_;
  Py_LeaveRecursiveCall();
}

// The exact built-in types first, each on its own fast path; everything else
// by the protocols, in the order of the rules. An exact type matches no rule
// before its own, so trying it first changes no answer. None and bool have
// no subclasses, so they never reach the protocols.
bool Reader::read(py::Handle object, json::Value& out) {
  PyTypeObject* type = object.type();
  if (type == &PyUnicode_Type) return read_str(object, out);
  if (type == &PyDict_Type) return read_dict(object, out);
  if (type == &PyLong_Type) return read_int(object, out);
  if (type == &PyList_Type) return read_list(object, out);
  if (type == &PyTuple_Type) return read_tuple(object, out);
  if (object.get() == Py_None) {
    out = json::Value();
    return true;
  }
  if (type == &PyBool_Type) {
    out = json::Value(object.get() == Py_True);
    return true;
  }
  if (type == &PyFloat_Type) {
    out = json::Value(PyFloat_AS_DOUBLE(object.get()));
    return true;
  }
  return read_by_protocols(object, out);
}

bool Reader::read_by_protocols(py::Handle object, json::Value& out) {
  PyObject* o = object.get();
  if (PyLong_Check(o)) return read_int(object, out);
  if (PyList_Check(o) || PyTuple_Check(o)) return read_sequence(object, out);
  if (PyDict_Check(o)) return read_mapping(object, out);
  if (PyUnicode_Check(o)) return read_str(object, out);
  if (PyBytes_Check(o)) return fail(ConvertError::custom(kByteArray));
  if (PyByteArray_Check(o)) return fail(ConvertError::unexpected_type(object, "bytes"));
  if (PyFloat_Check(o)) {
    // Not finite: no JSON form, so null.
    out = json::Value(PyFloat_AS_DOUBLE(o));
    return true;
  }
  if (PyAnySet_Check(o)) return read_set(object, out);

  const auto sequence = is_instance_of_abc(object, sequence_abc, "Sequence");
  if (!sequence) return python_error();
  if (*sequence) return read_sequence(object, out);
  const auto mapping = is_instance_of_abc(object, mapping_abc, "Mapping");
  if (!mapping) return python_error();
  if (*mapping) return read_mapping(object, out);

  const auto fields = py::optional_attribute(object, "__dataclass_fields__");
  if (fields) return read_dataclass(object, *fields, out);
  if (fields.raised()) return python_error();
  return fail(ConvertError::unsupported_type(object));
}

bool Reader::read_int(py::Handle object, json::Value& out) {
  const auto signed_value = py::int64_value(object);
  if (signed_value) {
    out = json::Value(json::Number::from_i64(*signed_value));
    return true;
  }
  if (signed_value.raised()) return python_error();
  const auto unsigned_value = py::uint64_value(object);
  if (unsigned_value) {
    out = json::Value(json::Number::from_u64(*unsigned_value));
    return true;
  }
  if (unsigned_value.raised()) return python_error();
  return read_int_beyond_64_bits(object);
}

// An int outside the 64-bit ranges: within 128 bits (-2^127 to 2^128 - 1) it
// is out of JSON's range, beyond that too large even to be told so.
bool Reader::read_int_beyond_64_bits(py::Handle object) {
  PyObject* upper = kept_int(two_to_the_128, "340282366920938463463374607431768211456");
  PyObject* lower = kept_int(minus_two_to_the_127, "-170141183460469231731687303715884105728");
  if (upper == nullptr || lower == nullptr) return python_error();
  if (int_compare(object, upper, Py_GE) || int_compare(object, lower, Py_LT)) {
    PyErr_SetString(PyExc_OverflowError, kIntTooLarge);
    return python_error();
  }
  return fail(ConvertError::custom(kOutOfRange));
}

// A str's UTF-8 text stays where it is while the str lives, and a str that
// is held cannot be changed in place.
bool Reader::read_str(py::Handle object, json::Value& out) {
  const auto text = py::utf8(object);
  if (!text) return python_error();
  if (text->size() < kShortestBorrowed) {
    out = json::Value(*text);
  } else {
    owners.push_back(py::Ref::borrow(object));
    out = json::Value(json::String::borrowed(*text));
  }
  return true;
}

// size items, each from item_at(i) (a null Ref with the error set when it
// cannot be had), as an array.
template <class ItemAt>
bool Reader::read_items(Py_ssize_t size, ItemAt item_at, json::Value& out) {
  const Nesting nesting(*this);
  if (!nesting) return false;
  json::Array items;
  // A sequence's __len__ may claim any size; room is made for what is read.
  items.reserve(static_cast<std::size_t>(std::min<Py_ssize_t>(size, kMostItemsReserved)));
  for (Py_ssize_t i = 0; i < size; ++i) {
    py::Ref item = item_at(i);
    if (!item) return python_error();
    if (!read(item, items.emplace_back())) return false;
  }
  out = json::Value(std::move(items));
  return true;
}

// An exact list: code run while an item is read (a __getitem__, a keys(), a
// __dict__ of the caller's) may change the list, so its length is taken once
// and each item is checked against the length it has now.
bool Reader::read_list(py::Handle list, json::Value& out) {
  return read_items(PyList_GET_SIZE(list.get()), [list](Py_ssize_t i) { return list_item(list, i); }, out);
}

bool Reader::read_tuple(py::Handle tuple, json::Value& out) {
  return read_items(
      PyTuple_GET_SIZE(tuple.get()), [tuple](Py_ssize_t i) { return py::Ref::borrow(PyTuple_GET_ITEM(tuple.get(), i)); },
      out);
}

// Any other sequence: its length once, then its items by index.
bool Reader::read_sequence(py::Handle sequence, json::Value& out) {
  const Py_ssize_t size = PyObject_Size(sequence.get());
  if (size < 0) return python_error();
  return read_items(
      size, [sequence](Py_ssize_t i) { return py::Ref::steal(PySequence_GetItem(sequence.get(), i)); }, out);
}

bool Reader::read_set(py::Handle set, json::Value& out) {
  const Nesting nesting(*this);
  if (!nesting) return false;
  py::Ref iterator = py::Ref::steal(PyObject_GetIter(set.get()));
  if (!iterator) return python_error();
  json::Array items;
  while (py::Ref item = py::Ref::steal(PyIter_Next(iterator.get()))) {
    if (!read(item, items.emplace_back())) return false;
  }
  if (PyErr_Occurred() != nullptr) return python_error();
  out = json::Value(std::move(items));
  return true;
}

// A key must be a str; its text names the member. Distinct exact str keys
// have distinct texts, so such a key is appended without a look for it; a key
// that may repeat one before it (a str subclass with its own equality, or any
// key of a mapping's own keys()) replaces the earlier value in its place,
// found through index, which serves members alone.
bool Reader::read_member(py::Handle key, py::Handle value, bool key_may_repeat, json::Object& members,
                         json::MemberIndex& index) {
  auto text = text_from_py(key);
  if (!text.ok()) return fail(std::move(text).error());
  json::Value member;
  if (!read(value, member)) return false;
  if (key_may_repeat) {
    members.insert(*text, std::move(member), index);
  } else {
    members.push_back(std::string(*text), std::move(member));
  }
  return true;
}

// An exact dict has no attribute __dataclass_fields__ (nor can it be given
// one), and its keys and values are what keys() and values() give: one pass
// takes both snapshots, before any code of the caller's can change the dict.
bool Reader::read_dict(py::Handle dict, json::Value& out) {
  const Nesting nesting(*this);
  if (!nesting) return false;
  const Py_ssize_t size = PyDict_GET_SIZE(dict.get());
  std::vector<py::Ref> snapshot;
  snapshot.reserve(2 * static_cast<std::size_t>(size));
  Py_ssize_t position = 0;
  PyObject* key = nullptr;
  PyObject* value = nullptr;
  while (PyDict_Next(dict.get(), &position, &key, &value)) {
    snapshot.push_back(py::Ref::borrow(key));
    snapshot.push_back(py::Ref::borrow(value));
  }

  json::Object members;
  members.reserve(static_cast<std::size_t>(size));
  json::MemberIndex index;
  bool key_may_repeat = false;
  for (std::size_t i = 0; i < snapshot.size(); i += 2) {
    key_may_repeat = key_may_repeat || !PyUnicode_CheckExact(snapshot[i].get());
    if (!read_member(snapshot[i], snapshot[i + 1], key_may_repeat, members, index)) return false;
  }
  out = json::Value(std::move(members));
  return true;
}

// A dict subclass or another mapping: the lists of keys() and values() and
// the size, through the mapping protocol.
bool Reader::read_mapping(py::Handle mapping, json::Value& out) {
  const auto fields = py::optional_attribute(mapping, "__dataclass_fields__");
  if (fields) return read_dataclass(mapping, *fields, out);
  if (fields.raised()) return python_error();

  const Nesting nesting(*this);
  if (!nesting) return false;
  py::Ref keys = py::Ref::steal(PyMapping_Keys(mapping.get()));
  if (!keys) return python_error();
  py::Ref values = py::Ref::steal(PyMapping_Values(mapping.get()));
  if (!values) return python_error();
  const Py_ssize_t size = PyObject_Size(mapping.get());
  if (size < 0) return python_error();

  // keys() may hand out a list that its mapping keeps and changes.
  json::Object members;
  json::MemberIndex index;
  for (Py_ssize_t i = 0; i < size; ++i) {
    py::Ref key = list_item(keys, i);
    if (!key) return python_error();
    py::Ref value = list_item(values, i);
    if (!value) return python_error();
    if (!read_member(key, value, true, members, index)) return false;
  }
  out = json::Value(std::move(members));
  return true;
}

// One member per field, in the fields' order, with the value from __dict__.
bool Reader::read_dataclass(py::Handle object, py::Handle fields, json::Value& out) {
  if (!PyDict_Check(fields.get())) return fail(ConvertError::unexpected_type(fields, "dict"));
  py::Ref values = py::Ref::steal(PyObject_GetAttrString(object.get(), "__dict__"));
  if (!values) return python_error();
  if (!PyDict_Check(values.get())) return fail(ConvertError::unexpected_type(values, "dict"));

  const Nesting nesting(*this);
  if (!nesting) return false;
  py::Ref names = py::Ref::steal(PyDict_Keys(fields.get()));
  if (!names) return python_error();
  json::Object members;
  json::MemberIndex index;
  for (Py_ssize_t i = 0; i < PyList_GET_SIZE(names.get()); ++i) {
    py::Handle name = PyList_GET_ITEM(names.get(), i);
    py::Ref value = py::Ref::steal(PyObject_GetItem(values.get(), name.get()));
    if (!value) return python_error();
    if (!read_member(name, value, true, members, index)) return false;
  }
  out = json::Value(std::move(members));
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// ConvertError

ConvertError ConvertError::python_error() { return {Kind::Python, {}, py::fetch_exception()}; }

ConvertError ConvertError::custom(std::string message) { return {Kind::CustomMessage, std::move(message), {}}; }

ConvertError ConvertError::unsupported_type(py::Handle object) {
  return {Kind::UnsupportedType, "unsupported type " + type_name(object), {}};
}

ConvertError ConvertError::unexpected_type(py::Handle object, std::string_view target) {
  std::string text = "unexpected type: '" + type_name(object) + "' object is not an instance of '";
  text.append(target).append("'");
  return {Kind::UnexpectedType, std::move(text), {}};
}

std::string ConvertError::message() const {
  if (kind_ != Kind::Python) return text_;
  if (!exception_) return "<no exception>";
  std::string text = type_name(exception_);
  py::Ref shown = shown_str(exception_);
  const auto shown_utf8 = shown ? py::utf8(shown) : std::nullopt;
  if (!shown_utf8) {
    PyErr_Clear();
    return text + ": <exception str() failed>";
  }
  return text.append(": ").append(*shown_utf8);
}

py::Ref ConvertError::raise() && {
  switch (kind_) {
    case Kind::Python: py::restore_exception(std::move(exception_)); return {};
    case Kind::CustomMessage: return py::raise(PyExc_Exception, text_);
    case Kind::UnsupportedType:
    case Kind::UnexpectedType: return py::raise(PyExc_TypeError, text_);
  }
  return {};
}

// ---------------------------------------------------------------------------
// Reading

Result<BorrowedJson, ConvertError> json_from_py(py::Handle object) {
  Reader reader;
  json::Value out;
  if (!reader.read(object, out)) return fail(std::move(*reader.error));
  return BorrowedJson(std::move(out), std::move(reader.owners));
}

Result<std::string_view, ConvertError> text_from_py(py::Handle object) {
  if (!PyUnicode_Check(object.get())) return fail(ConvertError::unexpected_type(object, "str"));
  const auto text = py::utf8(object);
  if (!text) return fail(ConvertError::python_error());
  return *text;
}

// ---------------------------------------------------------------------------
// Writing

void PyWriter::null() { put(py::Ref::borrow(Py_None)); }
void PyWriter::boolean(bool value) { put(py::boolean(value)); }
void PyWriter::int64(std::int64_t value) { put(py::integer(value)); }
void PyWriter::uint64(std::uint64_t value) { put(py::integer(value)); }
void PyWriter::float64(double value) { put(py::Ref::steal(PyFloat_FromDouble(value))); }
void PyWriter::string(std::string_view text) { put(py::str(text)); }

// The digits go straight into a new str, which holds ASCII alone.
void PyWriter::hex(std::span<const std::uint8_t> bytes) {
  if (failed_) return;
  py::Ref text = py::Ref::steal(PyUnicode_New(2 * static_cast<Py_ssize_t>(bytes.size()), 127));
  if (text) write_hex(bytes, static_cast<char*>(PyUnicode_DATA(text.get())));
  put(std::move(text));
}

void PyWriter::begin_seq(std::size_t n) {
  open(Container::List, failed_ ? py::Ref() : py::Ref::steal(PyList_New(static_cast<Py_ssize_t>(n))));
}

void PyWriter::begin_tuple(std::size_t n) {
  open(Container::Tuple, failed_ ? py::Ref() : py::Ref::steal(PyTuple_New(static_cast<Py_ssize_t>(n))));
}

void PyWriter::begin_map(std::size_t) { open(Container::Dict, failed_ ? py::Ref() : py::Ref::steal(PyDict_New())); }

void PyWriter::key(std::string_view text) {
  if (failed_) return;
  if (!key_cache_ && ++keys_seen_ > kKeysBeforeCache) key_cache_ = std::make_unique<KeyCache>();
  open_.back().key = key_cache_ ? key_cache_->get(text) : py::str(text);
  failed_ = !open_.back().key;
}

py::Ref PyWriter::KeyCache::get(std::string_view text) {
  if (text.size() > kLongestKey) return py::str(text);
  // FNV-1a over the key's bytes.
  std::uint32_t hash = 2166136261u;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  Slot& slot = slots_[hash % kSlots];
  if (slot.str && slot.text == text) return py::Ref::borrow(slot.str);
  py::Ref made = py::str(text);
  if (made) {
    slot.text.assign(text);
    slot.str = py::Ref::borrow(made);
  }
  return made;
}

void PyWriter::open(Container kind, py::Ref object) {
  failed_ = failed_ || !object;
  open_.push_back({kind, std::move(object), 0, {}});
}

void PyWriter::close() {
  assert(failed_ || open_.back().kind == Container::Dict || open_.back().next == Py_SIZE(open_.back().object.get()));
  py::Ref done = std::move(open_.back().object);
  open_.pop_back();
  if (!failed_) put(std::move(done));
}

// Sets the next item of the innermost open container, or the result.
void PyWriter::put(py::Ref value) {
  if (failed_) return;
  if (!value) {
    failed_ = true;
    return;
  }
  if (open_.empty()) {
    root_ = std::move(value);
    return;
  }
  Open& top = open_.back();
  switch (top.kind) {
    case Container::List: PyList_SET_ITEM(top.object.get(), top.next++, value.release()); return;
    case Container::Tuple: PyTuple_SET_ITEM(top.object.get(), top.next++, value.release()); return;
    case Container::Dict:
      failed_ = PyDict_SetItem(top.object.get(), top.key.get(), value.get()) < 0;
      return;
  }
}

py::Ref PyWriter::take() && {
  if (failed_) return {};
  return std::move(root_);
}

}  // namespace pelk::python
