#pragma once
// Cursors: how the typed readers of record.hpp drive a reader, step by step.
// Every step returns whether it succeeded; after a failure, failure() hands
// out its error once, and the cursor stands where reading stopped.
//
// A TextCursor holds the position in the text itself, and its steps are
// inline: through a typed read the position stays in a register rather than
// going through the reader's memory at every step. An InterfaceCursor drives
// any other reader through the Deserializer interface.
//
// A rule that reads from a Deserializer rather than a cursor is given the
// reader by hand_over(), which hands it the position; take_back() then takes
// back where the rule stopped.

#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "pelk/json/error.hpp"
#include "pelk/json/reader.hpp"
#include "pelk/result.hpp"

namespace pelk::json {

class TextCursor {
 public:
  using Form = Deserializer::Form;
  using Str = Deserializer::Str;

  explicit TextCursor(TextDeserializer& de) : de_(de), p_(de.cursor()) {}

  [[gnu::always_inline]] bool read_str(const Expected& expected, Str& out) { return advance(de_.read_str_at(p_, expected, out)); }
  [[gnu::always_inline]] bool read_number(const Expected& expected, Number& out) { return advance(de_.read_number_at(p_, expected, out)); }
  [[gnu::always_inline]] bool skip_value() { return advance(de_.skip_value_at(p_)); }
  [[gnu::always_inline]] bool open_record(const Expected& expected, Form& form) { return advance(de_.open_record_at(p_, expected, form)); }
  [[gnu::always_inline]] bool open_seq(const Expected& expected) { return advance(de_.open_seq_at(p_, expected)); }
  // `more` is whether an element follows; `first` as for Deserializer.
  [[gnu::always_inline]] bool next_element(bool& first, bool& more) { return advance(de_.next_element_at(p_, first, more)); }
  // `more` is whether a key follows, and then `key` is it.
  [[gnu::always_inline]] bool next_key(bool& first, bool& more, std::string_view& key) {
    return advance(de_.next_key_at(p_, first, more, key));
  }
  [[gnu::always_inline]] bool begin_value() { return advance(de_.begin_value_at(p_)); }
  [[gnu::always_inline]] bool close_seq() { return advance(de_.close_seq_at(p_)); }
  [[gnu::always_inline]] bool close_map() { return advance(de_.close_map_at(p_)); }

  JsonError failure() { return de_.take_failure(); }
  // Gives an error that has no position the current one.
  JsonError locate(JsonError error) const {
    if (!error.has_position()) de_.locate_at(error, static_cast<std::size_t>(p_ - de_.text_.data()));
    return error;
  }

  TextDeserializer& hand_over() {
    de_.move_to(p_);
    return de_;
  }
  void take_back() { p_ = de_.cursor(); }

 private:
  [[gnu::always_inline]] bool advance(const char* p) {
    if (p == nullptr) [[unlikely]] {
      p_ = de_.cursor();
      return false;
    }
    p_ = p;
    return true;
  }

  TextDeserializer& de_;
  const char* p_;
};

template <class De>
class InterfaceCursor {
 public:
  using Form = Deserializer::Form;
  using Str = Deserializer::Str;

  explicit InterfaceCursor(De& de) : de_(de) {}

  bool read_str(const Expected& expected, Str& out) { return take(de_.read_str(expected), out); }
  bool read_number(const Expected& expected, Number& out) { return take(de_.read_number(expected), out); }
  bool skip_value() { return take(de_.skip_value()); }
  bool open_record(const Expected& expected, Form& form) { return take(de_.open_record(expected), form); }
  bool open_seq(const Expected& expected) { return take(de_.open_seq(expected)); }
  bool next_element(bool& first, bool& more) { return take(de_.next_element(first), more); }
  bool next_key(bool& first, bool& more, std::string_view& key) {
    std::optional<std::string_view> next;
    if (!take(de_.next_key(first), next)) return false;
    more = next.has_value();
    if (more) key = *next;
    return true;
  }
  bool begin_value() { return take(de_.begin_value()); }
  bool close_seq() { return take(de_.close_seq()); }
  bool close_map() { return take(de_.close_map()); }

  JsonError failure() {
    JsonError error = std::move(*error_);
    error_.reset();
    return error;
  }
  JsonError locate(JsonError error) const { return de_.locate(std::move(error)); }

  De& hand_over() { return de_; }
  void take_back() {}

 private:
  template <class T, class U>
  bool take(Result<T, JsonError>&& result, U& out) {
    if (!result.ok()) return failed(std::move(result).error());
    out = std::move(result).value();
    return true;
  }
  bool take(Result<void, JsonError>&& result) {
    if (!result.ok()) return failed(std::move(result).error());
    return true;
  }
  bool failed(JsonError&& error) {
    error_.emplace(std::move(error));
    return false;
  }

  De& de_;
  std::optional<JsonError> error_;
};

template <class T>
concept ReadCursor = requires(T& cursor) { cursor.take_back(); };

inline TextCursor cursor_for(TextDeserializer& de) { return TextCursor(de); }

template <class De>
  requires(!ReadCursor<De>)
InterfaceCursor<De> cursor_for(De& de) {
  return InterfaceCursor<De>(de);
}

// Runs read with a cursor over de: de itself when it is one, else a new one
// whose position goes back to de afterwards.
template <class De, class Read>
auto with_cursor(De& de, Read&& read) {
  if constexpr (ReadCursor<De>) {
    return read(de);
  } else {
    auto cursor = cursor_for(de);
    auto result = read(cursor);
    cursor.hand_over();
    return result;
  }
}

}  // namespace pelk::json
