#pragma once
// Member tables. A struct of the chain layer lists its members once, in
// declared order, each with its name and where it lives; its serialized
// form, its binary form and its debug form are all written from that list,
// so the forms cannot drift apart:
//
//   template <>
//   struct Members<PermissionLevel> {
//     static constexpr auto list = std::tuple{member("actor", &PermissionLevel::actor),
//                                             member("permission", &PermissionLevel::permission)};
//   };
//
//   serialize_members(w, level)      {"actor": .., "permission": ..} to a serialization writer
//   members_to_bin(level, out)       each member's binary form in turn
//   members_debug_string("X", x)     X { actor: .., permission: .. }
//
// A member made with `debug_only` is shown by the debug form alone; one made
// with `member_as<Form>` is serialized by Form::serialize(w, value) instead
// of its own serialized form. Transaction::from_json finds the members it
// reads by these names too.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "pelk/abiserializable.hpp"
#include "pelk/serialize.hpp"

namespace pelk::chain {

// The member's own serialized form.
struct OwnForm {
  template <class W, class T>
  static void serialize(W& w, const T& value) {
    pelk::serialize(w, value);
  }
};

// Not part of the serialized or binary form; shown by the debug form only.
struct DebugOnly {};

template <class S, class T, class Form = OwnForm>
struct Member {
  using Struct = S;
  using Type = T;
  using SerializedForm = Form;
  static constexpr bool kEncoded = !std::is_same_v<Form, DebugOnly>;

  std::string_view name;
  T S::*field;

  const T& of(const S& value) const { return value.*field; }
  T& of(S& value) const { return value.*field; }
};

template <class S, class T>
constexpr Member<S, T> member(std::string_view name, T S::*field) {
  return {name, field};
}

template <class S, class T>
constexpr Member<S, T, DebugOnly> debug_only(std::string_view name, T S::*field) {
  return {name, field};
}

template <class Form, class S, class T>
constexpr Member<S, T, Form> member_as(std::string_view name, T S::*field) {
  return {name, field};
}

// Specialised for each struct with a member table: `list`, a tuple of
// Members in declared order.
template <class S>
struct Members;

// Calls f with each member of S in declared order.
template <class S, class F>
constexpr void for_each_member(F&& f) {
  std::apply([&f](const auto&... members) { (f(members), ...); }, Members<S>::list);
}

template <class S>
constexpr std::size_t encoded_member_count() {
  return std::apply([](const auto&... members) { return (std::size_t{0} + ... + (members.kEncoded ? 1 : 0)); },
                    Members<S>::list);
}

// The serialized form: a map of the encoded members, keys in declared order.
template <class W, class S>
void serialize_members(W& w, const S& value) {
  w.begin_map(encoded_member_count<S>());
  for_each_member<S>([&](const auto& m) {
    using M = std::decay_t<decltype(m)>;
    if constexpr (M::kEncoded) {
      w.key(m.name);
      M::SerializedForm::serialize(w, m.of(value));
    }
  });
  w.end_map();
}

// Appends one value's binary form: integers little-endian in their own
// width, everything else by its to_bin.
template <class T>
void write_bin(const T& value, Bytes& out) {
  if constexpr (std::is_integral_v<T>) {
    out.append_le(value);
  } else {
    to_bin(value, out);
  }
}

// The binary form: each encoded member's binary form in declared order.
template <class S>
void members_to_bin(const S& value, Bytes& out) {
  for_each_member<S>([&](const auto& m) {
    if constexpr (std::decay_t<decltype(m)>::kEncoded) write_bin(m.of(value), out);
  });
}

// Appends the debug text of one value: integers as numbers, lists in
// brackets, pairs in parentheses, optionals and shared pointers as None or
// Some(..), and anything else by its debug_string(). The overloads call each
// other, so all are declared first.
template <class T>
void append_debug_value(std::string& out, const T& value);
template <class T>
void append_debug_value(std::string& out, const std::vector<T>& items);
template <class A, class B>
void append_debug_value(std::string& out, const std::pair<A, B>& pair);
template <class T>
void append_debug_value(std::string& out, const std::optional<T>& value);
template <class T>
void append_debug_value(std::string& out, const std::shared_ptr<T>& value);

template <class T>
void append_debug_value(std::string& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_integral_v<T>) {
    out += std::to_string(+value);
  } else {
    out += value.debug_string();
  }
}

template <class T>
void append_debug_value(std::string& out, const std::vector<T>& items) {
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) out += ", ";
    append_debug_value(out, items[i]);
  }
  out += ']';
}

template <class A, class B>
void append_debug_value(std::string& out, const std::pair<A, B>& pair) {
  out += '(';
  append_debug_value(out, pair.first);
  out += ", ";
  append_debug_value(out, pair.second);
  out += ')';
}

// None, or Some(..) with the value.
template <class T>
void append_debug_maybe(std::string& out, const T* value) {
  if (value == nullptr) {
    out += "None";
    return;
  }
  out += "Some(";
  append_debug_value(out, *value);
  out += ')';
}

template <class T>
void append_debug_value(std::string& out, const std::optional<T>& value) {
  append_debug_maybe(out, value ? &*value : nullptr);
}

template <class T>
void append_debug_value(std::string& out, const std::shared_ptr<T>& value) {
  append_debug_maybe(out, value.get());
}

// The plain structure form of every member, in declared order:
// "{name} { a: .., b: .. }".
template <class S>
std::string members_debug_string(std::string_view struct_name, const S& value) {
  std::string out(struct_name);
  out += " { ";
  bool first = true;
  for_each_member<S>([&](const auto& m) {
    if (!first) out += ", ";
    first = false;
    out += m.name;
    out += ": ";
    append_debug_value(out, m.of(value));
  });
  out += " }";
  return out;
}

}  // namespace pelk::chain
