#pragma once
// The two byte scans of the JSON text reader: to the end of whitespace, and
// to the end of a string's plain run. Inline, since every step of a read
// starts with one.

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelk::json::detail {

static_assert(std::endian::native == std::endian::little, "the word scans take the first byte as the lowest");

inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHigh = 0x8080808080808080u;

inline std::uint64_t load_word(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

inline bool is_whitespace(unsigned char c) {
  constexpr std::uint64_t kMask = (1ull << ' ') | (1ull << '\n') | (1ull << '\t') | (1ull << '\r');
  return c <= ' ' && ((kMask >> c) & 1) != 0;
}

// The first byte at or after p that is not whitespace, or end.
[[gnu::always_inline]] inline const char* skip_whitespace(const char* p, const char* end) {
  while (p < end) {
    if (!is_whitespace(static_cast<unsigned char>(*p))) return p;
    // A single blank, as after a colon: the byte after it is looked at
    // together with it rather than after it.
    if (end - p >= 2 && !is_whitespace(static_cast<unsigned char>(p[1]))) return p + 1;
    ++p;
    // Most other whitespace is an indent after a newline: spaces go eight at
    // a time.
    for (; end - p >= 8; p += 8) {
      const std::uint64_t others = load_word(p) ^ (kOnes * ' ');
      if (others != 0) {
        p += std::countr_zero(others) / 8;
        break;
      }
    }
  }
  return p;
}

// The first byte at or after p that ends a plain run of a string: a quote,
// a backslash or a control character; or end. Sixteen bytes at a time where
// it can, then eight. Sets non_ascii when the run may hold a byte above 0x7f.
[[gnu::always_inline]] inline const char* skip_to_escape(const char* p, const char* end, bool& non_ascii) {
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // A control character is one that is at most 0x1f, unsigned.
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(chunk, _mm_set1_epi8(0x1f)), chunk);
    const __m128i stops = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('"')), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\'))), control);
    const auto hits = static_cast<unsigned>(_mm_movemask_epi8(stops));
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(chunk));
    if (hits != 0) {
      // Only the bytes before the first hit belong to the run.
      non_ascii |= (high & ((hits & (0u - hits)) - 1)) != 0;
      return p + std::countr_zero(hits);
    }
    non_ascii |= high != 0;
  }
#endif
  std::uint64_t high = 0;
  for (; end - p >= 8; p += 8) {
    const std::uint64_t chunk = load_word(p);
    const std::uint64_t quote = chunk ^ (kOnes * '"');
    const std::uint64_t backslash = chunk ^ (kOnes * '\\');
    // A byte is flagged when it is zero after the xor, or below 0x20; the
    // lowest flag is exact.
    const std::uint64_t hits = ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) |
                               ((chunk - kOnes * 0x20) & ~chunk);
    high |= chunk;
    if ((hits & kHigh) != 0) {
      non_ascii |= (high & kHigh) != 0;
      return p + std::countr_zero(hits & kHigh) / 8;
    }
  }
  non_ascii |= (high & kHigh) != 0;
  for (; p < end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\' || c < 0x20) break;
    non_ascii |= c >= 0x80;
  }
  return p;
}

}  // namespace pelk::json::detail
