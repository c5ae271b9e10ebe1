#pragma once
// TypeName: a view of a type expression of an ABI, a base name followed by
// suffixes read from the end:
//   T[]   array of T           (at least 2 bytes, ending with "[]")
//   T[N]  sized array of T     (is_sized_array)
//   T?    optional T
//   T$    binary extension: a struct field that may be left out at the end
// Making one copies and checks nothing; every operation works on the text
// byte by byte from the end, and none allocates.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pelk/result.hpp"
#include "pelk/types/antelopetype.hpp"

namespace pelk::abi {

class TypeName {
 public:
  constexpr TypeName() = default;
  constexpr TypeName(std::string_view text) : text_(text) {}
  TypeName(const std::string& text) : text_(text) {}
  constexpr TypeName(const char* text) : text_(text) {}

  constexpr std::string_view text() const { return text_; }
  constexpr bool empty() const { return text_.empty(); }

  // "X[]".
  constexpr bool is_array() const { return text_.size() >= 2 && text_.ends_with("[]"); }
  // The last "[" stands before the last "]" with only ASCII digits, at least
  // one, between them. The "]" need not end the text: "int8[4]x" is one.
  constexpr bool is_sized_array() const { return sized_array_digits().has_value(); }
  // "X?".
  constexpr bool is_optional() const { return text_.ends_with('?'); }
  // "X$".
  constexpr bool is_binary_extension() const { return text_.ends_with('$'); }

  // The digits of a sized array's count, when is_sized_array holds.
  constexpr std::optional<std::string_view> sized_array_digits() const {
    // Most texts have no "]": a forward search (memchr) tells faster than
    // rfind's byte loop.
    if (text_.find(']') == std::string_view::npos) return std::nullopt;
    const std::size_t close = text_.rfind(']');
    const std::size_t open = text_.rfind('[');
    if (open == std::string_view::npos || close < open + 2) return std::nullopt;
    const std::string_view digits = text_.substr(open + 1, close - open - 1);
    for (const char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
    }
    return digits;
  }

  // Removes exactly one level: a final "[]", else a sized-array suffix (from
  // the last "["), else one final "?". A final "$" is never removed.
  constexpr TypeName fundamental_type() const {
    if (is_array()) return TypeName(text_.substr(0, text_.size() - 2));
    if (is_sized_array()) return TypeName(text_.substr(0, text_.rfind('[')));
    if (is_optional()) return TypeName(text_.substr(0, text_.size() - 1));
    return *this;
  }
  // Removes levels with fundamental_type while any is left: the name an ABI
  // looks up to tell whether the expression is a type. One pass over the
  // text, however many levels it has (see TypeLevels).
  TypeName strip_suffixes() const {
    // Most texts have no "]", and then only "?" levels.
    if (text_.find(']') == std::string_view::npos) {
      std::size_t size = text_.size();
      while (size > 0 && text_[size - 1] == '?') --size;
      return TypeName(text_.substr(0, size));
    }
    return strip_bracketed_suffixes();
  }
  // The text without one final "$".
  constexpr TypeName without_binary_extension() const {
    return is_binary_extension() ? TypeName(text_.substr(0, text_.size() - 1)) : *this;
  }

  // The built-in type whose name the whole text is, byte for byte. Looks at
  // the names of the text's length only.
  std::optional<AntelopeType> builtin() const;
  // The same, failing with "Matching variant not found".
  Result<AntelopeType, UnknownVariantError> antelope_type() const { return antelope_type_from_str(text_); }

  std::string to_string() const { return std::string(text_); }
  // The text quoted, with debug escapes.
  std::string debug_string() const;
  // A JSON string holding the text.
  template <class W>
  void serialize(W& w) const { w.string(text_); }

  friend constexpr bool operator==(TypeName a, TypeName b) { return a.text_ == b.text_; }

 private:
  TypeName strip_bracketed_suffixes() const;

  std::string_view text_;
};

// The levels of a type expression, each the fundamental_type of the one
// before: "int8[]?[]", "int8[]?", "int8[]", "int8". Calling fundamental_type
// on each level would search the whole text for its last brackets every time;
// here the brackets found for one level serve the next ones, so walking every
// level of a text costs one pass over it.
class TypeLevels {
 public:
  // The suffix that fundamental_type removes from the current level.
  enum class Suffix : std::uint8_t { None, Array, SizedArray, Optional };

  explicit TypeLevels(TypeName type);

  TypeName current() const { return TypeName(text_.substr(0, size_)); }
  Suffix suffix() const { return suffix_; }
  // The count's digits, when the suffix is SizedArray.
  std::string_view sized_digits() const { return text_.substr(open_ + 1, close_ - open_ - 1); }
  // current().fundamental_type().
  TypeName fundamental() const { return TypeName(text_.substr(0, next_size_)); }
  // Moves to fundamental(); false, staying put, when there is no suffix.
  bool next();

 private:
  static constexpr std::size_t npos = std::string_view::npos;

  void read_level();
  // The last c before the current level's end, searched only below the one
  // found for an earlier level when that one is no longer inside.
  std::size_t last_inside(char c, std::size_t found_before) const;
  bool digits_between_brackets();

  std::string_view text_;
  std::size_t size_;
  std::size_t close_ = npos;  // the last ']' of the current level
  std::size_t open_ = npos;   // its last '['
  Suffix suffix_ = Suffix::None;
  std::size_t next_size_ = 0;
  // The answer of digits_between_brackets for one pair of brackets, which
  // stays the same while "?" levels are taken off after them.
  std::size_t checked_open_ = npos;
  std::size_t checked_close_ = npos;
  bool checked_digits_ = false;
};

}  // namespace pelk::abi
