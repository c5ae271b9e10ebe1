#pragma once
// RIPEMD-160 computed by the library itself rather than through libcrypto:
// it needs no allocation and cannot fail. Printing a key takes its checksum
// with it, as printing has no error to report; reading keys checks their
// checksums through digest.hpp, like every other digest.

#include "pelk/digest.hpp"

namespace pelk {

// The digest of the parts taken in turn, as if they were one byte string.
// Its working buffers are wiped, since the input may be a private key.
Ripemd160Digest own_ripemd160(DigestInput parts);

}  // namespace pelk
