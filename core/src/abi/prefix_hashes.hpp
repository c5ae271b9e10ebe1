#pragma once
// The hashes of every prefix of one text, as LookupMap hashes texts.

#include <cstdint>
#include <string_view>
#include <vector>

#include "pelk/abi/lookup_map.hpp"

namespace pelk::abi {

// hash_text of each prefix of a text in constant time: the resolving of a
// long chain of suffixes looks up every level of the text.
class PrefixHashes {
 public:
  explicit PrefixHashes(std::string_view text) : text_(text) {
    if (text.size() <= kDirect) return;
    const std::size_t words = detail::words_before_tail(text.size());
    states_.reserve(words + 1);
    states_.push_back(detail::seed());
    for (std::size_t i = 0; i < words; ++i) states_.push_back(detail::next_state(states_.back(), text.data() + 8 * i));
  }
  std::size_t of(std::size_t length) const {
    if (states_.empty()) return detail::hash_text(text_.substr(0, length));
    return detail::finish_hash(states_[detail::words_before_tail(length)], text_.data(), length);
  }

 private:
  // Texts this short are hashed afresh for each prefix.
  static constexpr std::size_t kDirect = 64;
  std::string_view text_;
  std::vector<std::uint64_t> states_;  // after 0, 1, 2, ... whole words
};

}  // namespace pelk::abi
