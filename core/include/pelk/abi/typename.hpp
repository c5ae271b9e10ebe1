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
  // looks up to tell whether the expression is a type.
  constexpr TypeName strip_suffixes() const {
    TypeName current = *this;
    for (TypeName next = current.fundamental_type(); next.text_.size() != current.text_.size();
         next = current.fundamental_type()) {
      current = next;
    }
    return current;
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
  std::string_view text_;
};

}  // namespace pelk::abi
