#pragma once
// Fixed-size digests of 20, 32 and 64 bytes. Binary form: the raw bytes;
// text and JSON form: their lower-case hex.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pelk/abiserializable.hpp"
#include "pelk/hex.hpp"
#include "pelk/result.hpp"

namespace pelk {

template <std::size_t N>
class Checksum {
 public:
  static constexpr std::size_t kSize = N;

  constexpr Checksum() = default;
  constexpr explicit Checksum(const std::array<std::uint8_t, N>& bytes) : bytes_(bytes) {}

  // Exactly 2N hex digits of either case, no prefix: the odd-length error
  // first, then the first non-hex character, then the wrong-length error.
  static Result<Checksum, HexError> from_hex(std::string_view text);
  std::string to_hex() const { return pelk::to_hex(bytes_); }

  const std::array<std::uint8_t, N>& bytes() const { return bytes_; }

  void to_bin(Bytes& out) const { out.append(bytes_); }
  static Result<Checksum, SerializeError> from_bin(ByteStream& stream);

  // "Checksum256([0, 17, 255, ...])".
  std::string debug_string() const;

  template <class W>
  void serialize(W& w) const { w.string(to_hex()); }

  friend bool operator==(const Checksum&, const Checksum&) = default;

 private:
  std::array<std::uint8_t, N> bytes_{};
};

using Checksum160 = Checksum<20>;
using Checksum256 = Checksum<32>;
using Checksum512 = Checksum<64>;

extern template class Checksum<20>;
extern template class Checksum<32>;
extern template class Checksum<64>;

}  // namespace pelk
