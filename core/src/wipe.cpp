/*
 * Wipes memory with OPENSSL_cleanse, which stores are not elided from.
 */
#include "pelk/wipe.hpp"

#include <openssl/crypto.h>

namespace pelk {

void secure_wipe(std::span<std::uint8_t> bytes) { OPENSSL_cleanse(bytes.data(), bytes.size()); }

WipeOnExit::~WipeOnExit() {
  // Growing to capacity makes the wipe reach bytes past size.
  bytes_.resize(bytes_.capacity());
  secure_wipe(bytes_);
  bytes_.clear();
}

}  // namespace pelk
