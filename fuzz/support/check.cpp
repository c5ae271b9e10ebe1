/*
 * Aborts on a broken promise and splits fuzz inputs at their first NUL byte.
 */
#include "support/check.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace pelk::fuzz {

void broken(std::string_view promise, std::string_view details) {
  // %.*s with explicit lengths, since string_view data need not end in NUL.
  std::fprintf(stderr, "\n*** broken: %.*s\n%.*s\n", static_cast<int>(promise.size()), promise.data(),
               static_cast<int>(details.size()), details.data());
  std::abort();
}

Split split_at_nul(std::span<const std::uint8_t> bytes) {
  const auto nul = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  if (nul == bytes.end()) return {bytes, {}};
  const auto at = static_cast<std::size_t>(nul - bytes.begin());
  // The NUL itself is in neither part: "ab\0cd" gives "ab" and "cd", and a trailing NUL an empty
  // tail.
  return {bytes.first(at), bytes.subspan(at + 1)};
}

}  // namespace pelk::fuzz
