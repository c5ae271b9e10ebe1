/*
 * Recognises built-in type names and peels type suffixes. Built-in names are grouped by length at
 * compile time, so a lookup compares only names as long as the text. TypeLevels walks a type's
 * suffixes from its right end, one level per call of next: "[]" as an array, brackets around
 * digits as a sized array, "?" as an optional. It keeps the last ']' and '[' positions and
 * searches again only when the level shrinks past them. strip_bracketed_suffixes calls next until
 * no suffix is left.
 */
#include "pelk/abi/typename.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "pelk/text.hpp"

namespace pelk::abi {
namespace {

// The static_assert below holds every built-in name to this length, so kByLength can be indexed by
// any name's size.
constexpr std::size_t kLongestName = 20;

// The built-in names of each length, by their index in AntelopeType.
struct SameLength {
  std::uint8_t count = 0;
  std::uint8_t index[kAntelopeTypeCount] = {};
};

// Each built-in's index is appended to the group of its name's length, in AntelopeType order; a
// name of length 4 lands in table[4].
constexpr auto kByLength = [] {
  std::array<SameLength, kLongestName + 1> table{};
  for (std::size_t i = 0; i < kAntelopeTypeCount; ++i) {
    SameLength& group = table[kAntelopeTypeNames[i].size()];
    group.index[group.count++] = static_cast<std::uint8_t>(i);
  }
  return table;
}();

static_assert([] {
  for (const std::string_view name : kAntelopeTypeNames) {
    if (name.size() > kLongestName) return false;
  }
  return true;
}());

}  // namespace

std::optional<AntelopeType> TypeName::builtin() const {
  // Longer texts can name no built-in and would index past the table.
  if (text_.size() > kLongestName) return std::nullopt;
  const SameLength& group = kByLength[text_.size()];
  for (std::size_t k = 0; k < group.count; ++k) {
    const std::string_view name = kAntelopeTypeNames[group.index[k]];
    // The first byte is compared before memcmp, so most names of the same length are ruled out
    // cheaply.
    if (name[0] == text_[0] && std::memcmp(name.data(), text_.data(), name.size()) == 0) {
      return static_cast<AntelopeType>(group.index[k]);
    }
  }
  return std::nullopt;
}

std::string TypeName::debug_string() const { return debug_quote(text_); }

// For "a[]?" the first level is the optional, then the array, leaving "a".
TypeName TypeName::strip_bracketed_suffixes() const {
  TypeLevels levels(*this);
  while (levels.next()) {
  }
  return levels.current();
}

namespace {

// The last c in text[0, size), by the C library's backward search.
std::size_t last_of(std::string_view text, std::size_t size, char c) {
  // An empty range returns npos without searching.
  const void* found = size == 0 ? nullptr : memrchr(text.data(), c, size);
  return found == nullptr ? std::string_view::npos : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

}  // namespace

TypeLevels::TypeLevels(TypeName type) : text_(type.text()), size_(text_.size()) {
  close_ = last_of(text_, size_, ']');
  // Without a "]" there are no brackets to follow.
  if (close_ != npos) open_ = last_of(text_, size_, '[');
  // Classifies the outermost level so that suffix_ and next_size_ are set before the first next.
  read_level();
}

bool TypeLevels::next() {
  // Without a suffix the state is left unchanged, so further calls keep returning false.
  if (suffix_ == Suffix::None) return false;
  size_ = next_size_;
  close_ = last_inside(']', close_);
  open_ = last_inside('[', open_);
  read_level();
  return true;
}

std::size_t TypeLevels::last_inside(char c, std::size_t found_before) const {
  // An npos stays npos, since a shorter level cannot gain a bracket; a position before size_ is
  // still the last inside.
  if (found_before == npos || found_before < size_) return found_before;
  // Nothing after found_before was c, and the level now ends before it.
  return last_of(text_, size_, c);
}

bool TypeLevels::digits_between_brackets() {
  // Cached per bracket pair, so levels that share the same brackets count their digits once.
  if (open_ != checked_open_ || close_ != checked_close_) {
    checked_open_ = open_;
    checked_close_ = close_;
    const std::string_view digits = sized_digits();
    checked_digits_ = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  }
  return checked_digits_;
}

void TypeLevels::read_level() {
  const std::string_view level = text_.substr(0, size_);
  // "[]" is tried first, so "a[]" is an array rather than a sized array.
  if (level.size() >= 2 && level.ends_with("[]")) {
    suffix_ = Suffix::Array;
    next_size_ = size_ - 2;
  } else if (open_ != npos && close_ != npos && close_ >= open_ + 2 && digits_between_brackets()) {
    suffix_ = Suffix::SizedArray;
    next_size_ = open_;
  } else if (level.ends_with('?')) {
    suffix_ = Suffix::Optional;
    next_size_ = size_ - 1;
  } else {
    suffix_ = Suffix::None;
    next_size_ = size_;
  }
}

}  // namespace pelk::abi
