#pragma once
// The chain's 128-bit float, held as its 16 raw bytes: no arithmetic and no
// decimal value. Binary form: the bytes; text and JSON form: their
// lower-case hex (32 digits).

#include <array>
#include <cstdint>
#include <string>

#include "pelk/abiserializable.hpp"
#include "pelk/convert.hpp"
#include "pelk/hex.hpp"
#include "pelk/json/value.hpp"
#include "pelk/result.hpp"

namespace pelk {

class Float128 {
 public:
  constexpr Float128() = default;
  constexpr explicit Float128(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

  // A JSON string of exactly 32 hex digits (the odd-length, then the length,
  // then the characters are checked), failing with HexDecode. Any other kind,
  // numbers included (no decimal value is converted), fails with
  // IncompatibleVariantTypes naming "f128".
  static Result<Float128, ConversionError> from_variant(const json::Value& value);

  const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }
  std::string to_hex() const { return pelk::to_hex(bytes_); }

  void to_bin(Bytes& out) const { out.append(bytes_); }
  static Result<Float128, SerializeError> from_bin(ByteStream& stream);

  template <class W>
  void serialize(W& w) const { w.string(to_hex()); }

  friend bool operator==(const Float128&, const Float128&) = default;

 private:
  std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace pelk
