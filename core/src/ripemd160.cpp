#include "pelk/ripemd160.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "pelk/wipe.hpp"

namespace pelk {
namespace {

constexpr std::size_t kBlockSize = 64;
constexpr std::size_t kLengthOffset = kBlockSize - 8;

using Words = std::array<std::uint32_t, 5>;

// Two lines of five rounds of 16 steps each, over the same 16 message
// words: the word each step takes, its rotation and each round's constant.
constexpr std::uint8_t kWordOrder[2][80] = {
    {0, 1, 2,  3,  4,  5,  6,  7,  8, 9, 10, 11, 12, 13, 14, 15, 7, 4, 13, 1,  10, 6,  15, 3,  12, 0, 9,
     5, 2, 14, 11, 8,  3,  10, 14, 4, 9, 15, 8,  1,  2,  7,  0,  6, 13, 11, 5, 12, 1,  9,  11, 10, 0,  8,
     12, 4, 13, 3, 7,  15, 14, 5,  6, 2, 4,  0,  5,  9,  7,  12, 2, 10, 14, 1, 3,  8,  11, 6,  15, 13},
    {5,  14, 7,  0, 9, 2,  11, 4,  13, 6, 15, 8,  1,  10, 3, 12, 6,  11, 3,  7, 0,  13, 5, 10, 14, 15, 8,
     12, 4,  9,  1, 2, 15, 5,  1,  3,  7, 14, 6,  9,  11, 8, 12, 2,  10, 0,  4, 13, 8,  6,  4, 1,  3,  11,
     15, 0,  5,  12, 2, 13, 9,  7,  10, 14, 12, 15, 10, 4, 1,  5,  8,  7,  6, 2,  13, 14, 0,  3, 9,  11}};
constexpr std::uint8_t kRotation[2][80] = {
    {11, 14, 15, 12, 5,  8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,  7,  6,  8,  13, 11, 9,  7,  15, 7,  12, 15,
     9,  11, 7,  13, 12, 11, 13, 6,  7,  14, 9,  13, 15, 14, 8,  13, 6,  5,  12, 7,  5,  11, 12, 14, 15, 14, 15,
     9,  8,  9,  14, 5,  6,  8,  6,  5,  12, 9,  15, 5,  11, 6,  8,  13, 12, 5,  12, 13, 14, 11, 8,  5,  6},
    {8,  9,  9,  11, 13, 15, 15, 5,  7,  7,  8,  11, 14, 14, 12, 6,  9,  13, 15, 7,  12, 8,  9,  11, 7,  7,  12,
     7,  6,  15, 13, 11, 9,  7,  15, 11, 8,  6,  6,  14, 12, 13, 5,  14, 13, 13, 7,  5,  15, 5,  8,  11, 14, 14,
     6,  14, 6,  9,  12, 9,  12, 5,  15, 8,  8,  5,  12, 9,  12, 5,  14, 6,  8,  13, 6,  5,  15, 13, 11, 11}};
constexpr std::uint32_t kRoundConstant[2][5] = {{0x00000000, 0x5a827999, 0x6ed9eba1, 0x8f1bbcdc, 0xa953fd4e},
                                                {0x50a28be6, 0x5c4dd124, 0x6d703ef3, 0x7a6d76e9, 0x00000000}};

constexpr Words kInitial = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};

constexpr std::uint32_t rotate_left(std::uint32_t x, unsigned n) { return x << n | x >> (32 - n); }

// The round's boolean function; the right line takes them in reverse order.
template <unsigned kFunction>
constexpr std::uint32_t mix(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  if constexpr (kFunction == 0) return x ^ y ^ z;
  if constexpr (kFunction == 1) return (x & y) | (~x & z);
  if constexpr (kFunction == 2) return (x | ~y) ^ z;
  if constexpr (kFunction == 3) return (x & z) | (y & ~z);
  return x ^ (y | ~z);
}

// One step of a line: (a, b, c, d, e) becomes (e, t, b, c rotated by 10, d).
template <unsigned kLine, unsigned kFunction>
void step_of(Words& v, const std::uint32_t* x, unsigned step) {
  const std::uint32_t t = rotate_left(v[0] + mix<kFunction>(v[1], v[2], v[3]) + x[kWordOrder[kLine][step]] +
                                          kRoundConstant[kLine][step / 16],
                                      kRotation[kLine][step]) +
                          v[4];
  v = {v[4], t, v[1], rotate_left(v[2], 10), v[3]};
}

// The round's 16 steps on both lines, in turn: the lines do not depend on
// each other, so the processor runs their steps side by side. Known at
// compile time, each step's word, rotation and function let the steps
// unroll.
template <unsigned kRound>
void round_of(Words& left, Words& right, const std::uint32_t* x) {
#pragma GCC unroll 16
  for (unsigned step = kRound * 16; step < kRound * 16 + 16; ++step) {
    step_of<0, kRound>(left, x, step);
    step_of<1, 4 - kRound>(right, x, step);
  }
}

void compress(Words& h, const std::uint8_t* block) {
  std::array<std::uint32_t, 16> x;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const std::uint8_t* b = block + 4 * i;
    x[i] = b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  }
  Words left = h;
  Words right = h;
  round_of<0>(left, right, x.data());
  round_of<1>(left, right, x.data());
  round_of<2>(left, right, x.data());
  round_of<3>(left, right, x.data());
  round_of<4>(left, right, x.data());
  h = {h[1] + left[2] + right[3], h[2] + left[3] + right[4], h[3] + left[4] + right[0], h[4] + left[0] + right[1],
       h[0] + left[1] + right[2]};
  secure_wipe({reinterpret_cast<std::uint8_t*>(x.data()), sizeof x});
  secure_wipe({reinterpret_cast<std::uint8_t*>(left.data()), sizeof left});
  secure_wipe({reinterpret_cast<std::uint8_t*>(right.data()), sizeof right});
}

// The message so far: the chaining words, and the bytes of a block not yet
// full.
class Message {
 public:
  Message() = default;
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;
  ~Message() {
    secure_wipe(block_);
    secure_wipe({reinterpret_cast<std::uint8_t*>(h_.data()), sizeof h_});
  }

  void append(std::span<const std::uint8_t> bytes) {
    length_ += bytes.size();
    while (!bytes.empty()) {
      const std::size_t take = std::min(kBlockSize - used_, bytes.size());
      std::memcpy(block_.data() + used_, bytes.data(), take);
      bytes = bytes.subspan(take);
      used_ += take;
      if (used_ == kBlockSize) {
        compress(h_, block_.data());
        used_ = 0;
      }
    }
  }

  // Pads the message with a 1 bit, zeros and its length in bits,
  // little-endian, in the last 8 bytes of a block.
  Ripemd160Digest finish() {
    block_[used_++] = 0x80;
    if (used_ > kLengthOffset) {
      std::fill(block_.begin() + used_, block_.end(), 0);
      compress(h_, block_.data());
      used_ = 0;
    }
    std::fill(block_.begin() + used_, block_.begin() + kLengthOffset, 0);
    for (std::size_t i = 0; i < 8; ++i) block_[kLengthOffset + i] = static_cast<std::uint8_t>((length_ * 8) >> (8 * i));
    compress(h_, block_.data());
    Ripemd160Digest out;
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(h_[i / 4] >> (8 * (i % 4)));
    return out;
  }

 private:
  Words h_ = kInitial;
  std::array<std::uint8_t, kBlockSize> block_;
  std::size_t used_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace

Ripemd160Digest own_ripemd160(DigestInput parts) {
  Message message;
  for (std::span<const std::uint8_t> part : parts) message.append(part);
  return message.finish();
}

}  // namespace pelk
