#pragma once
// The generic serialization interface. A type with a serialized form hands
// its members, once, to a writer that is generic over its output:
//
//   template <class W> void serialize(W& w) const;
//
// A writer W offers:
//   null(); boolean(bool); int64(std::int64_t); uint64(std::uint64_t);
//   float64(double); string(std::string_view);
//   begin_seq(n); end_seq();      a sequence of n items
//   begin_tuple(n); end_tuple();  a fixed group, such as a pair
//   begin_map(n); key(text); end_map();  keys in a fixed order
// and may offer
//   hex(std::span<const std::uint8_t>);  a string, the lower-case hex of
//                                       the bytes, written from them
// The JSON writers and the Python converter are the writers.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "pelk/hex.hpp"

namespace pelk {

// The containers' overloads call each other, so all are declared first.
template <class W, class T>
void serialize(W& w, const std::optional<T>& value);
template <class W, class T>
void serialize(W& w, const std::vector<T>& items);
template <class W, class A, class B>
void serialize(W& w, const std::pair<A, B>& pair);

template <class W>
void serialize(W& w, bool value) { w.boolean(value); }

template <class W, class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
void serialize(W& w, T value) {
  if constexpr (std::is_signed_v<T>) {
    w.int64(static_cast<std::int64_t>(value));
  } else {
    w.uint64(static_cast<std::uint64_t>(value));
  }
}

template <class W, class T>
  requires std::is_floating_point_v<T>
void serialize(W& w, T value) { w.float64(static_cast<double>(value)); }

template <class W>
void serialize(W& w, std::string_view text) { w.string(text); }

template <class W>
void serialize(W& w, const std::string& text) { w.string(text); }

template <class W>
void serialize(W& w, const char* text) { w.string(text); }

// The lower-case hex of bytes as a string: by the writer's hex() when it has
// one, so that no text is made in between, else as the text.
template <class W>
void serialize_hex(W& w, std::span<const std::uint8_t> bytes) {
  if constexpr (requires { w.hex(bytes); }) {
    w.hex(bytes);
  } else {
    w.string(to_hex(bytes));
  }
}

template <class W, class T>
  requires requires(const T& v, W& w) { v.serialize(w); }
void serialize(W& w, const T& value) { value.serialize(w); }

template <class W, class T>
void serialize(W& w, const std::optional<T>& value) {
  if (value) {
    serialize(w, *value);
  } else {
    w.null();
  }
}

template <class W, class T>
void serialize(W& w, const std::vector<T>& items) {
  w.begin_seq(items.size());
  for (const T& item : items) serialize(w, item);
  w.end_seq();
}

template <class W, class A, class B>
void serialize(W& w, const std::pair<A, B>& pair) {
  w.begin_tuple(2);
  serialize(w, pair.first);
  serialize(w, pair.second);
  w.end_tuple();
}

// Writes one map member: the key, then the value.
template <class W, class T>
void serialize_member(W& w, std::string_view key, const T& value) {
  w.key(key);
  serialize(w, value);
}

}  // namespace pelk
