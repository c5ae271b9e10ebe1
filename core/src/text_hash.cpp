#include "pelk/text_hash.hpp"

#include <chrono>
#include <cstdint>
#include <random>

namespace pelk {

std::uint64_t detail::hash_seed() {
  // Without an entropy source, the seed still differs between runs through
  // the clock and the address of this function's frame.
  std::uint64_t seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  seed ^= reinterpret_cast<std::uintptr_t>(&seed);
  try {
    std::random_device source;
    seed ^= (std::uint64_t{source()} << 32) ^ source();
  } catch (...) {
  }
  return seed;
}

}  // namespace pelk
