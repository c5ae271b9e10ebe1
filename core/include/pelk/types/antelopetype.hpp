#pragma once
// The chain's 32 built-in ABI types, in their fixed order.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pelk/error.hpp"
#include "pelk/result.hpp"

namespace pelk {

enum class AntelopeType : std::uint8_t {
  Bool, Int8, Int16, Int32, Int64, Int128, Uint8, Uint16, Uint32, Uint64, Uint128,
  VarInt32, VarUint32, Float32, Float64, Float128, Bytes, String,
  TimePoint, TimePointSec, BlockTimestamp, Checksum160, Checksum256, Checksum512,
  PublicKey, PrivateKey, Signature, Name, SymbolCode, Symbol, Asset, ExtendedAsset,
};

inline constexpr std::size_t kAntelopeTypeCount = 32;

// The text names, as ABI definitions spell them, indexed by the enum.
inline constexpr std::array<std::string_view, kAntelopeTypeCount> kAntelopeTypeNames = {
    "bool", "int8", "int16", "int32", "int64", "int128", "uint8", "uint16", "uint32", "uint64", "uint128",
    "varint32", "varuint32", "float32", "float64", "float128", "bytes", "string",
    "time_point", "time_point_sec", "block_timestamp_type", "checksum160", "checksum256", "checksum512",
    "public_key", "private_key", "signature", "name", "symbol_code", "symbol", "asset", "extended_asset",
};

// The debug names (note Uint8 but VarUint32, and BlockTimestamp).
inline constexpr std::array<std::string_view, kAntelopeTypeCount> kAntelopeTypeDebugNames = {
    "Bool", "Int8", "Int16", "Int32", "Int64", "Int128", "Uint8", "Uint16", "Uint32", "Uint64", "Uint128",
    "VarInt32", "VarUint32", "Float32", "Float64", "Float128", "Bytes", "String",
    "TimePoint", "TimePointSec", "BlockTimestamp", "Checksum160", "Checksum256", "Checksum512",
    "PublicKey", "PrivateKey", "Signature", "Name", "SymbolCode", "Symbol", "Asset", "ExtendedAsset",
};

constexpr std::string_view type_name(AntelopeType t) { return kAntelopeTypeNames[static_cast<std::size_t>(t)]; }
constexpr std::string_view debug_name(AntelopeType t) { return kAntelopeTypeDebugNames[static_cast<std::size_t>(t)]; }

// The built-in type whose name the whole text is (byte for byte), if any.
constexpr std::optional<AntelopeType> find_antelope_type(std::string_view text) {
  for (std::size_t i = 0; i < kAntelopeTypeCount; ++i) {
    if (kAntelopeTypeNames[i] == text) return static_cast<AntelopeType>(i);
  }
  return std::nullopt;
}

// The enum-from-string error.
class UnknownVariantError final : public Error {
 public:
  std::string message() const override { return "Matching variant not found"; }
};

inline Result<AntelopeType, UnknownVariantError> antelope_type_from_str(std::string_view text) {
  if (auto t = find_antelope_type(text)) return *t;
  return fail(UnknownVariantError());
}

}  // namespace pelk
