#pragma once
// The bounds of the encoder and the decoder.

#include <cstddef>

namespace pelk::abi {

// A count or a variant tag read by the decoder must be below this.
inline constexpr std::size_t kMaxDecodeCount = 1'000'000;
// The deepest nesting of types and data either coder follows: array,
// optional and variant elements, struct fields and bases each add a level.
inline constexpr std::size_t kMaxCoderDepth = 64;
// A decoding that has read n bytes has made at most kDecodeValueAllowance +
// kDecodeValuesPerByte * n values (every array item, optional or variant
// payload, struct and field counts one), so that data needing no bytes
// (arrays of empty structs) cannot make it allocate without bound, however
// long the input.
inline constexpr std::size_t kDecodeValueAllowance = 4096;
inline constexpr std::size_t kDecodeValuesPerByte = 16;

}  // namespace pelk::abi
