#pragma once
// The round trip the ABI coders promise: a decoded value that encodes again
// decodes to the same value. (Not every decoded value encodes: the decoder is
// more lenient about nesting, and some built-in values print texts that do
// not read back.)

#include <cstdint>
#include <span>

#include "pelk/abi/serializer.hpp"

namespace pelk::fuzz {

// Decodes the bytes as the type. When that succeeds and the value encodes,
// the encoding must decode to the same value, reading all of it. Failures
// have their messages made, which must not fault either.
void check_abi_round_trip(const abi::ABI& abi, abi::TypeName type, std::span<const std::uint8_t> bytes);

}  // namespace pelk::fuzz
