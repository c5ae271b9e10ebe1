#pragma once
// SHA-256 and RIPEMD-160 through OpenSSL's libcrypto. A digest can be taken
// over several parts in turn, as if they were one byte string.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace pelk {

using Sha256Digest = std::array<std::uint8_t, 32>;
using Ripemd160Digest = std::array<std::uint8_t, 20>;

using DigestInput = std::initializer_list<std::span<const std::uint8_t>>;

Sha256Digest sha256(std::span<const std::uint8_t> data);
Sha256Digest sha256(DigestInput parts);

Ripemd160Digest ripemd160(std::span<const std::uint8_t> data);
Ripemd160Digest ripemd160(DigestInput parts);

}  // namespace pelk
