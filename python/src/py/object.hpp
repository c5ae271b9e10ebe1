#pragma once
// Making and reading the plain Python objects the binding classes hand out and
// take: str, bytes, bool, int, and the attributes and dict items they are read
// through.

#include <concepts>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "py/read.hpp"
#include "py/ref.hpp"

namespace pelk::py {

// A new str from UTF-8 text.
Ref str(std::string_view utf8);
// A new bytes object with a copy of the bytes.
Ref bytes(std::span<const std::uint8_t> data);
// The bytes of a bytes object (or an instance of a subclass), as long as it
// lives.
std::span<const std::uint8_t> bytes_view(Handle bytes);
Ref boolean(bool value);
// A new int.
template <std::integral T>
  requires(!std::same_as<T, bool>)
Ref integer(T value) {
  if constexpr (std::is_signed_v<T>) {
    return Ref::steal(PyLong_FromLongLong(value));
  } else {
    return Ref::steal(PyLong_FromUnsignedLongLong(value));
  }
}
// A new list of make(item), each a Ref, for the items in order; null, with
// the error set, when one cannot be made.
template <class Items, class Make>
Ref list_of(const Items& items, Make make) {
  Ref list = Ref::steal(PyList_New(static_cast<Py_ssize_t>(std::size(items))));
  if (!list) return {};
  Py_ssize_t i = 0;
  for (const auto& item : items) {
    Ref made = make(item);
    if (!made) return {};
    PyList_SET_ITEM(list.get(), i++, made.release());
  }
  return list;
}

// The interpreter's NotImplemented answer of a comparison.
Ref not_implemented();

// The attribute name of object; Mismatch when the lookup raises
// AttributeError.
Read<Ref> optional_attribute(Handle object, const char* name);

// The item of dict (a dict or an instance of a subclass) under the str key;
// Mismatch when it has none. A key's own __eq__ or __hash__ may raise.
Read<Ref> dict_item(Handle dict, std::string_view key);

// The value of an int (or an instance of a subclass) as a 64-bit integer;
// Mismatch when it lies outside the type's range.
Read<std::int64_t> int64_value(Handle integer);
Read<std::uint64_t> uint64_value(Handle integer);

// The UTF-8 text of a str (or an instance of a subclass); nothing, with the
// interpreter's exception set, for a str it cannot encode (a lone surrogate).
// The text lives as long as the object.
std::optional<std::string_view> utf8(Handle text);

// The UTF-8 text of object when it is a str that can be read as UTF-8;
// Mismatch for anything else. Never raises. For equality with a text.
Read<std::string_view> utf8_if_text(Handle object);

}  // namespace pelk::py
