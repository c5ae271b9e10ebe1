#pragma once
// What the fuzz targets share: stopping on a broken promise, and splitting an
// input into its parts.

#include <cstdint>
#include <span>
#include <string_view>

#include "pelk/error.hpp"

namespace pelk::fuzz {

// Prints the promise that did not hold and its details, then aborts: the
// fuzzer counts that as a crash and keeps the input.
[[noreturn]] void broken(std::string_view promise, std::string_view details);

// Makes every text an error can show (its full message, and its debug form
// where it has one), so that a fault in making them shows; what they say is
// not checked.
template <class E>
void render(const E& error) {
  (void)full_error_message(error);
  if constexpr (requires { error.debug_string(); }) (void)error.debug_string();
}

// The input as text.
inline std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The input up to its first NUL byte, and what follows that byte (empty when
// there is none).
struct Split {
  std::span<const std::uint8_t> head;
  std::span<const std::uint8_t> tail;
};
Split split_at_nul(std::span<const std::uint8_t> bytes);

}  // namespace pelk::fuzz
