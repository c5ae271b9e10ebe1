#pragma once
// The decoder's two reading steps that are not about a type.

#include <cstddef>
#include <string_view>

#include "pelk/abi/error.hpp"
#include "pelk/bytestream.hpp"
#include "pelk/json/value.hpp"
#include "pelk/result.hpp"
#include "pelk/types/antelopetype.hpp"

namespace pelk::abi {

// Reads one value of a built-in type and returns its JSON form; a failed
// read is a DeserializeError naming `what`, the reader's error its cause.
Result<json::Value, ABIError> read_value(ByteStream& stream, AntelopeType type, std::string_view what);

// Reads a varuint32 count or tag; a failed read is a DeserializeError naming
// `what`, and a value of kMaxDecodeCount or more an IntegrityError.
Result<std::size_t, ABIError> decode_usize(ByteStream& stream, std::string_view what);

}  // namespace pelk::abi
