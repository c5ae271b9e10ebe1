#pragma once
// Typed JSON reading: value rules, and records read in object or positional
// form, from a text (without building a Value first) or from a parsed Value,
// by the same reading code.
//
// A value rule is a type with
//   static Result<T, JsonError> read(Deserializer& de);
// or
//   static Result<void, JsonError> read_into(Deserializer& de, T& out);
// which reads into a value already in place, holding T{} (a record's member,
// a list's new element), and so spares moving what it read; or both. Either
// may be a template over its reader, which is then a cursor (cursor.hpp):
// reading a text then runs the text reader's steps inline, with the position
// kept in a register, rather than through the interface:
//   template <class De> static Result<T, JsonError> read(De& de);
// Such a rule reads only through the functions here (read_record_into,
// read_record_into and the like), or through the cursor's steps.
// `Deserialize<T>` is the rule of type T; rules exist for std::string (a
// string, escapes decoded), unsigned integers ("u8" .. "u64"), std::vector
// (a list), `Name` and `Bytes` (borrowed strings with their own checks).
//
// Declaring a record: list its members once, in declaration order; that
// order is also the order of its positional (array) form.
//
//   struct Field { std::string name; std::string type_; };
//   struct Struct { std::string name; std::string base; std::vector<Field> fields; };
//
//   template <>
//   struct pelk::json::Deserialize<Field> {
//     static Result<Field, JsonError> read(Deserializer& de) {
//       return read_record<Field>(de, "Field",
//                                 required("name", &Field::name),
//                                 required("type", &Field::type_));
//     }
//   };
//   template <>
//   struct pelk::json::Deserialize<Struct> {
//     template <class De>
//     static Result<void, JsonError> read_into(De& de, Struct& out) {
//       return read_record_into(de, out, "Struct",
//                               required("name", &Struct::name),
//                               defaulted("base", &Struct::base),  // empty when absent
//                               required("fields", &Struct::fields));
//     }
//   };
//
//   json::from_str<Struct>(text)    reads a whole text; only whitespace may follow
//   json::from_value<Struct>(value) reads a parsed value; errors carry no position
//
// A member may name its own rule: required<MyRule>("key", &S::member).
// A rule's own check (a bad name, bad hex) fails with JsonError::custom(text)
// and no position: the record around it supplies one. An error about the
// value just read (wrong kind, out of range) goes through locate().
//
// Object form: keys in any order; a known key met twice fails with
// "duplicate field `{key}`"; unknown keys are skipped whatever their value;
// after the object, the first required member not seen fails with
// "missing field `{key}`", and defaulted ones keep their default (T{}).
// Positional form: elements are the members in order; when the array ends
// early, defaulted members take their default and a required one fails with
// "invalid length {position}, expected struct {record} with {count} elements";
// a surplus element fails with "trailing characters".

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "pelk/bytes.hpp"
#include "pelk/json/cursor.hpp"
#include "pelk/json/error.hpp"
#include "pelk/json/reader.hpp"
#include "pelk/json/value_reader.hpp"
#include "pelk/result.hpp"

namespace pelk::json {

template <class T, class Enable = void>
struct Deserialize;

// Reads a container's content with body, then closes it. The close runs even
// after body failed: what it steps over decides where a failure without a
// position of its own is reported.
template <class Cursor, class Body>
Result<void, JsonError> read_and_close(Cursor& cursor, Deserializer::Form form, Body&& body) {
  Result<void, JsonError> result = body();
  const bool closed = form == Deserializer::Form::Object ? cursor.close_map() : cursor.close_seq();
  if (!result.ok()) {
    result = fail(cursor.locate(std::move(result).error()));
  } else if (!closed) {
    result = fail(cursor.failure());
  }
  return result;
}

namespace detail {

// Reads with Rule into out, which holds T{}: through Rule::read_into when it
// has one, else through Rule::read and a move. A rule that reads from a
// Deserializer is handed the cursor's reader.
template <class Rule, class Cursor, class T>
Result<void, JsonError> read_into(Cursor& cursor, T& out) {
  const auto assign = [&out](auto&& read) -> Result<void, JsonError> {
    if (!read.ok()) return fail(std::move(read).error());
    out = std::move(read).value();
    return {};
  };
  if constexpr (requires { Rule::read_into(cursor, out); }) {
    return Rule::read_into(cursor, out);
  } else if constexpr (requires { Rule::read(cursor); }) {
    return assign(Rule::read(cursor));
  } else {
    auto& de = cursor.hand_over();
    Result<void, JsonError> result;
    if constexpr (requires { Rule::read_into(de, out); }) {
      result = Rule::read_into(de, out);
    } else {
      result = assign(Rule::read(de));
    }
    cursor.take_back();
    return result;
  }
}

// A new T{} that fill(T&) reads into in place, inside the result, so that
// what was read is not moved again.
template <class T, class Fill>
Result<T, JsonError> read_in_place(Fill&& fill) {
  Result<T, JsonError> result(T{});
  auto read = fill(*result);
  if (!read.ok()) result = fail(std::move(read).error());
  return result;
}

// Reads a new value with Rule::read_into.
template <class T, class Rule, class De>
Result<T, JsonError> read_by_read_into(De& de) {
  return read_in_place<T>([&de](T& out) { return Rule::read_into(de, out); });
}

// Reads a new value with Rule: through Rule::read when it has one, else into
// a T{} in place.
template <class T, class Rule, class Cursor>
Result<T, JsonError> read_new(Cursor& cursor) {
  if constexpr (requires { Rule::read(cursor); }) {
    return Rule::read(cursor);
  } else {
    return read_in_place<T>([&cursor](T& out) { return read_into<Rule>(cursor, out); });
  }
}

}  // namespace detail

// A string with escapes decoded: "a string".
template <>
struct Deserialize<std::string> {
  template <class De>
  static Result<std::string, JsonError> read(De& de) {
    return detail::read_by_read_into<std::string, Deserialize>(de);
  }
  template <class De>
  [[gnu::always_inline]] static Result<void, JsonError> read_into(De& de, std::string& out) {
    return with_cursor(de, [&out](auto& cursor) -> Result<void, JsonError> {
      Deserializer::Str s;
      if (!cursor.read_str(Expected("a string"), s)) return fail(cursor.failure());
      // Made afresh in place rather than assigned when the text fits the
      // string's own buffer: out is nearly always empty, making a string is
      // the shorter way to fill it, and making a short one cannot fail.
      if (s.text.size() <= std::string().capacity()) [[likely]] {
        std::destroy_at(&out);
        std::construct_at(&out, s.text);
      } else {
        out.assign(s.text);
      }
      return {};
    });
  }
};

// A string without escapes, as the input's own text: "a borrowed string".
// The view lives until the next read.
struct BorrowedStr {
  static constexpr std::string_view kExpected = "a borrowed string";

  template <class De>
  static Result<std::string_view, JsonError> read(De& de) {
    return with_cursor(de, [](auto& cursor) -> Result<std::string_view, JsonError> {
      Deserializer::Str s;
      if (!cursor.read_str(Expected(kExpected), s)) return fail(cursor.failure());
      if (!s.borrowed) return fail(cursor.locate(escaped(s.text)));
      return s.text;
    });
  }

 private:
  static JsonError escaped(std::string_view text);
};

// The unsigned integer n if it fits max, else the error naming `name` ("u64"),
// without a position.
Result<std::uint64_t, JsonError> unsigned_from(const Number& n, std::uint64_t max, std::string_view name);

template <class T>
struct Deserialize<T, std::enable_if_t<std::is_unsigned_v<T> && !std::is_same_v<T, bool>>> {
  template <class De>
  static Result<T, JsonError> read(De& de) {
    return with_cursor(de, [](auto& cursor) -> Result<T, JsonError> {
      constexpr std::string_view kName =
          sizeof(T) == 1 ? "u8" : sizeof(T) == 2 ? "u16" : sizeof(T) == 4 ? "u32" : "u64";
      Number n;
      if (!cursor.read_number(Expected(kName), n)) return fail(cursor.failure());
      PELK_TRY(const std::uint64_t value, unsigned_from(n, std::numeric_limits<T>::max(), kName),
               [&](JsonError e) { return cursor.locate(std::move(e)); });
      return static_cast<T>(value);
    });
  }
};

// A list: "a sequence", each element read by Rule.
template <class T, class Rule = Deserialize<T>>
struct ListOf {
  template <class De>
  static Result<std::vector<T>, JsonError> read(De& de) {
    return detail::read_by_read_into<std::vector<T>, ListOf>(de);
  }
  template <class De>
  static Result<void, JsonError> read_into(De& de, std::vector<T>& items) {
    return with_cursor(de, [&items](auto& cursor) -> Result<void, JsonError> {
      if (!cursor.open_seq(Expected("a sequence"))) return fail(cursor.failure());
      items.clear();
      return read_and_close(cursor, Deserializer::Form::Array, [&cursor, &items]() -> Result<void, JsonError> {
        bool first = true;
        while (true) {
          bool more = false;
          if (!cursor.next_element(first, more)) return fail(cursor.failure());
          if (!more) return {};
          // Most lists read this way are short: room for four at once spares
          // the first regrowths and the moves they make.
          if (items.empty()) items.reserve(4);
          if constexpr (std::is_default_constructible_v<T>) {
            PELK_TRY_VOID(detail::read_into<Rule>(cursor, items.emplace_back()));
          } else {
            PELK_TRY(T item, (detail::read_new<T, Rule>(cursor)));
            items.push_back(std::move(item));
          }
        }
      });
    });
  }
};

template <class T>
struct Deserialize<std::vector<T>> : ListOf<T> {};

// A pair: an array of exactly two elements, "a tuple of size 2"; a shorter
// one fails with "invalid length {n}, expected a tuple of size 2".
template <class A, class B>
struct Deserialize<std::pair<A, B>> {
  template <class De>
  static Result<std::pair<A, B>, JsonError> read(De& de) {
    return with_cursor(de, [](auto& cursor) -> Result<std::pair<A, B>, JsonError> {
      static constexpr std::string_view kExpected = "a tuple of size 2";
      if (!cursor.open_seq(Expected(kExpected))) return fail(cursor.failure());
      return detail::read_in_place<std::pair<A, B>>([&cursor](std::pair<A, B>& pair) {
        return read_and_close(cursor, Deserializer::Form::Array, [&cursor, &pair]() -> Result<void, JsonError> {
          bool first = true;
          const auto element = [&](std::size_t position, auto& out) -> Result<void, JsonError> {
            bool present = false;
            if (!cursor.next_element(first, present)) return fail(cursor.failure());
            if (!present) return fail(JsonError::invalid_length(position, std::string(kExpected)));
            return detail::read_into<Deserialize<std::decay_t<decltype(out)>>>(cursor, out);
          };
          PELK_TRY_VOID(element(0, pair.first));
          return element(1, pair.second);
        });
      });
    });
  }
};

// Bytes: a borrowed string of hex; bad hex fails with the hex error's message.
template <>
struct Deserialize<Bytes> {
  static Result<Bytes, JsonError> read(Deserializer& de);
};

// One member of a record: its JSON key, where it lives, whether it must be
// present, and the rule that reads it.
template <class S, class T, class Rule>
struct RecordMember {
  std::string_view key;
  T S::*field;
  bool required;
};

template <class Rule, class T>
using RuleOr = std::conditional_t<std::is_void_v<Rule>, Deserialize<T>, Rule>;

template <class Rule = void, class S, class T>
constexpr RecordMember<S, T, RuleOr<Rule, T>> required(std::string_view key, T S::*field) {
  return {key, field, true};
}

template <class Rule = void, class S, class T>
constexpr RecordMember<S, T, RuleOr<Rule, T>> defaulted(std::string_view key, T S::*field) {
  return {key, field, false};
}

namespace detail {

template <class Cursor, class S, class T, class Rule>
Result<void, JsonError> read_member(Cursor& cursor, S& out, const RecordMember<S, T, Rule>& member) {
  return read_into<Rule>(cursor, out.*member.field);
}

// Reads the member at index.
template <class Cursor, class S, class First, class... Rest>
Result<void, JsonError> read_member_at(Cursor& cursor, S& out, std::size_t index, const First& first,
                                       const Rest&... rest) {
  if constexpr (sizeof...(Rest) > 0) {
    if (index != 0) return read_member_at(cursor, out, index - 1, rest...);
  }
  return read_member(cursor, out, first);
}

template <class Cursor, class S, class... M>
Result<void, JsonError> read_object_form(Cursor& cursor, S& out, const M&... members) {
  constexpr std::size_t kNone = sizeof...(M);
  std::uint64_t seen = 0;
  bool first = true;
  while (true) {
    bool more = false;
    std::string_view key;
    if (!cursor.next_key(first, more, key)) return fail(cursor.failure());
    if (!more) break;
    std::size_t index = kNone;
    {
      std::size_t i = 0;
      ((index == kNone && same_key(members.key, key) ? index = i : 0, ++i), ...);
    }
    if (index == kNone) {
      if (!cursor.begin_value() || !cursor.skip_value()) return fail(cursor.failure());
      continue;
    }
    const std::uint64_t bit = std::uint64_t{1} << index;
    if ((seen & bit) != 0) return fail(JsonError::duplicate_field(key));
    seen |= bit;
    if (!cursor.begin_value()) return fail(cursor.failure());
    auto read = read_member_at(cursor, out, index, members...);
    if (!read.ok()) return read;
  }
  std::optional<std::string_view> missing;
  std::size_t i = 0;
  ((!missing && members.required && (seen & (std::uint64_t{1} << i)) == 0 ? (void)(missing = members.key) : void(),
    ++i),
   ...);
  if (missing) return fail(JsonError::missing_field(*missing));
  return {};
}

template <class Cursor, class S, class... M>
Result<void, JsonError> read_positional_form(Cursor& cursor, S& out, std::string_view record, const M&... members) {
  bool first = true;
  std::size_t position = 0;
  Result<void, JsonError> read;
  const auto one = [&](const auto& member) -> Result<void, JsonError> {
    bool present = false;
    if (!cursor.next_element(first, present)) return fail(cursor.failure());
    if (present) return read_member(cursor, out, member);
    if (!member.required) return {};
    return fail(JsonError::invalid_length(
        position, "struct " + std::string(record) + " with " + std::to_string(sizeof...(M)) + " elements"));
  };
  ((read.ok() ? (void)(read = one(members), ++position) : void()), ...);
  return read;
}

}  // namespace detail

// Reads record S in object or positional form into out, which holds S{};
// record is its name as the messages show it ("struct {record}").
template <class De, class S, class... M>
Result<void, JsonError> read_record_into(De& de, S& out, std::string_view record, const M&... members) {
  static_assert(sizeof...(M) <= 64, "a record has at most 64 members");
  return with_cursor(de, [&](auto& cursor) -> Result<void, JsonError> {
    Deserializer::Form form{};
    if (!cursor.open_record(Expected("struct ", record), form)) return fail(cursor.failure());
    return read_and_close(cursor, form, [&]() -> Result<void, JsonError> {
      if (form == Deserializer::Form::Object) return detail::read_object_form(cursor, out, members...);
      return detail::read_positional_form(cursor, out, record, members...);
    });
  });
}

// The same into a new record.
template <class S, class De, class... M>
Result<S, JsonError> read_record(De& de, std::string_view record, const M&... members) {
  return detail::read_in_place<S>([&](S& out) { return read_record_into(de, out, record, members...); });
}

// Reads a whole JSON text as T; only whitespace may follow the value.
template <class T, class Rule = Deserialize<T>>
Result<T, JsonError> from_str(std::string_view text) {
  TextDeserializer de(text);
  auto cursor = cursor_for(de);
  PELK_TRY(T value, (detail::read_new<T, Rule>(cursor)));
  cursor.hand_over();
  PELK_TRY_VOID(de.finish());
  return value;
}

// Reads a parsed value as T.
template <class T, class Rule = Deserialize<T>>
Result<T, JsonError> from_value(const Value& value) {
  ValueDeserializer de(value);
  auto cursor = cursor_for(de);
  return detail::read_new<T, Rule>(cursor);
}

}  // namespace pelk::json
