#include "pelk/abi/typename.hpp"

#include <array>
#include <cstring>

#include "pelk/text.hpp"

namespace pelk::abi {
namespace {

constexpr std::size_t kLongestName = 20;

// The built-in names of each length, by their index in AntelopeType.
struct SameLength {
  std::uint8_t count = 0;
  std::uint8_t index[kAntelopeTypeCount] = {};
};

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
  if (text_.size() > kLongestName) return std::nullopt;
  const SameLength& group = kByLength[text_.size()];
  for (std::size_t k = 0; k < group.count; ++k) {
    const std::string_view name = kAntelopeTypeNames[group.index[k]];
    if (name[0] == text_[0] && std::memcmp(name.data(), text_.data(), name.size()) == 0) {
      return static_cast<AntelopeType>(group.index[k]);
    }
  }
  return std::nullopt;
}

std::string TypeName::debug_string() const { return debug_quote(text_); }

}  // namespace pelk::abi
