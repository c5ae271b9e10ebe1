#pragma once
// The hashing of texts for the tables whose keys come from outside (the
// tables of an ABI, the members of a JSON object being read): seeded once per
// process, so that texts chosen to collide in one process do not collide in
// another, and no fixed hash can be aimed at.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace pelk::detail {

// A new random seed; seed() is the process's own.
std::uint64_t hash_seed();

inline std::uint64_t mix(std::uint64_t v) {
  v = (v ^ (v >> 30)) * 0xbf58476d1ce4e5b9ULL;
  v = (v ^ (v >> 27)) * 0x94d049bb133111ebULL;
  return v ^ (v >> 31);
}

template <class T>
T load(const char* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// The bytes after the whole words, read in at most two loads that may
// overlap bytes already read.
inline std::uint64_t text_tail(const char* data, std::size_t size) {
  if (size >= 8) return load<std::uint64_t>(data + size - 8);
  if (size >= 4) return load<std::uint32_t>(data) | std::uint64_t{load<std::uint32_t>(data + size - 4)} << 32;
  if (size == 0) return 0;
  const auto byte = [&](std::size_t at) { return std::uint64_t{static_cast<unsigned char>(data[at])}; };
  return byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16;
}

// Whether two texts are equal, compared in words: keys are short, and a
// call to memcmp costs more than comparing them here.
inline bool same_text(std::string_view a, std::string_view b) {
  const std::size_t size = a.size();
  if (size != b.size()) return false;
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    if (load<std::uint64_t>(a.data() + at) != load<std::uint64_t>(b.data() + at)) return false;
  }
  return text_tail(a.data() + at, size - at) == text_tail(b.data() + at, size - at);
}

inline std::uint64_t seed() {
  static const std::uint64_t value = hash_seed();
  return value;
}

// A text is hashed as its words before the last 1 to 8 bytes, then those
// bytes (text_tail), then its length. The state after the words depends on
// them alone, so the hash of every prefix of a text can be had from the
// states of one pass over it (PrefixHashes, in src/abi).
inline std::size_t words_before_tail(std::size_t size) { return size == 0 ? 0 : (size - 1) / 8; }

inline std::uint64_t next_state(std::uint64_t state, const char* word) { return mix(state ^ load<std::uint64_t>(word)); }

inline std::size_t finish_hash(std::uint64_t state, const char* data, std::size_t size) {
  return static_cast<std::size_t>(mix(state ^ text_tail(data, size)) + size * 0x9e3779b97f4a7c15ULL);
}

inline std::size_t hash_text(std::string_view text) {
  std::uint64_t state = seed();
  const std::size_t words = words_before_tail(text.size());
  for (std::size_t i = 0; i < words; ++i) state = next_state(state, text.data() + 8 * i);
  return finish_hash(state, text.data(), text.size());
}

}  // namespace pelk::detail
