#pragma once
// Texts that libstdc++'s std::hash<std::string_view> maps to one value, for
// the tests and benchmarks of tables that must not slow down on them.
//
// That hash starts from a fixed seed and takes each 8-byte block b as
//   state = (state ^ f(b)) * kMul,  f(b) = shift_mix(b * kMul) * kMul,
// where every step can be undone. So for any first block, the second block
// that brings a 16-byte text to one chosen state can be solved for; a text is
// kept when that block is printable ASCII without a quote or backslash, which
// lets it stand in JSON as it is.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pelk::test {

namespace std_hash_detail {

constexpr std::uint64_t kMul = (std::uint64_t{0xc6a4a793} << 32) + 0x5bd1e995;
constexpr std::uint64_t kSeed = 0xc70f6907;
constexpr std::size_t kBlock = 8;

// The inverse of an odd number modulo 2^64, by Newton's iteration.
constexpr std::uint64_t inverse(std::uint64_t odd) {
  std::uint64_t x = odd;
  for (int i = 0; i < 6; ++i) x *= 2 - odd * x;
  return x;
}

constexpr std::uint64_t kMulInverse = inverse(kMul);
static_assert(kMul * kMulInverse == 1);

constexpr std::uint64_t shift_mix(std::uint64_t v) { return v ^ (v >> 47); }

constexpr std::uint64_t block_mix(std::uint64_t block) { return shift_mix(block * kMul) * kMul; }

// shift_mix undoes itself, as its shift is more than half the width.
constexpr std::uint64_t block_unmix(std::uint64_t mixed) {
  return shift_mix(mixed * kMulInverse) * kMulInverse;
}

inline bool printable(char c) { return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\'; }

// The first block for number n: its base-64 digits, as URL-safe base64 writes
// them.
inline std::uint64_t first_block(std::uint64_t n) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::uint64_t block = 0;
  for (std::size_t i = 0; i < kBlock; ++i) {
    block |= std::uint64_t{static_cast<unsigned char>(kDigits[(n >> (6 * i)) & 63])} << (8 * i);
  }
  return block;
}

}  // namespace std_hash_detail

// count distinct 16-character texts with one std::hash value.
inline std::vector<std::string> std_hash_collisions(std::size_t count) {
  using namespace std_hash_detail;
  const std::uint64_t start = kSeed ^ (2 * kBlock * kMul);
  std::vector<std::string> texts;
  texts.reserve(count);
  for (std::uint64_t n = 0; texts.size() < count; ++n) {
    const std::uint64_t first = first_block(n);
    // The state after both blocks is 0 when the second block's f is the
    // state after the first.
    const std::uint64_t second = block_unmix((start ^ block_mix(first)) * kMul);
    char text[2 * kBlock];
    std::memcpy(text, &first, kBlock);
    std::memcpy(text + kBlock, &second, kBlock);
    bool kept = true;
    for (std::size_t i = kBlock; i < 2 * kBlock && kept; ++i) kept = printable(text[i]);
    if (kept) texts.emplace_back(text, sizeof text);
  }
  return texts;
}

}  // namespace pelk::test
