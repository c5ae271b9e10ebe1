#pragma once
// Making and reading the plain Python objects the binding classes hand out and
// take: str, bytes, bool.

#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>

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

// The attribute name of object; a null Ref with no exception set when the
// lookup raises AttributeError, with the exception set for any other error.
Ref optional_attribute(Handle object, const char* name);

// The UTF-8 text of a str (or an instance of a subclass); nothing, with the
// interpreter's exception set, for a str it cannot encode (a lone surrogate).
// The text lives as long as the object.
std::optional<std::string_view> utf8(Handle text);

// The UTF-8 text of object when it is a str that can be read as UTF-8, else
// nothing; never leaves an exception set. For equality with a text.
std::optional<std::string_view> utf8_if_text(Handle object);

}  // namespace pelk::py
