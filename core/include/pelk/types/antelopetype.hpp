#pragma once
// The chain's 32 built-in ABI types: their one table, the enumeration and
// names made from it, and `visit`, the one dispatch over a type.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "pelk/error.hpp"
#include "pelk/result.hpp"

// Every fact about a built-in type that is not its conversions, one row a
// type in the fixed order: the enum member (also the debug name), the text
// name that ABI definitions use, and how the tagged value stores the payload
// (boxed where it is large, so that the value stays small). Each use expands
// X(member, text_name, storage) once a row; the storage column is read only
// where the payload types are known (antelopevalue.hpp). A type's
// conversions are its payload's codec (core/src/types/antelope_codec.hpp).
#define PELK_ANTELOPE_TYPES(X)                                   \
  X(Bool, "bool", bool)                                          \
  X(Int8, "int8", std::int8_t)                                   \
  X(Int16, "int16", std::int16_t)                                \
  X(Int32, "int32", std::int32_t)                                \
  X(Int64, "int64", std::int64_t)                                \
  X(Int128, "int128", Int128)                                    \
  X(Uint8, "uint8", std::uint8_t)                                \
  X(Uint16, "uint16", std::uint16_t)                             \
  X(Uint32, "uint32", std::uint32_t)                             \
  X(Uint64, "uint64", std::uint64_t)                             \
  X(Uint128, "uint128", Uint128)                                 \
  X(VarInt32, "varint32", std::int32_t)                          \
  X(VarUint32, "varuint32", std::uint32_t)                       \
  X(Float32, "float32", float)                                   \
  X(Float64, "float64", double)                                  \
  X(Float128, "float128", Float128)                              \
  X(Bytes, "bytes", Bytes)                                       \
  X(String, "string", std::string)                               \
  X(TimePoint, "time_point", TimePoint)                          \
  X(TimePointSec, "time_point_sec", TimePointSec)                \
  X(BlockTimestamp, "block_timestamp_type", BlockTimestamp)      \
  X(Checksum160, "checksum160", Boxed<Checksum160>)              \
  X(Checksum256, "checksum256", Boxed<Checksum256>)              \
  X(Checksum512, "checksum512", Boxed<Checksum512>)              \
  X(PublicKey, "public_key", Boxed<PublicKey>)                   \
  X(PrivateKey, "private_key", Boxed<PrivateKey>)                \
  X(Signature, "signature", Boxed<Signature>)                    \
  X(Name, "name", Name)                                          \
  X(SymbolCode, "symbol_code", SymbolCode)                       \
  X(Symbol, "symbol", Symbol)                                    \
  X(Asset, "asset", Asset)                                       \
  X(ExtendedAsset, "extended_asset", Boxed<ExtendedAsset>)

namespace pelk {

enum class AntelopeType : std::uint8_t {
#define PELK_ANTELOPE_MEMBER(member, text_name, storage) member,
  PELK_ANTELOPE_TYPES(PELK_ANTELOPE_MEMBER)
#undef PELK_ANTELOPE_MEMBER
};

// The text names, as ABI definitions spell them, indexed by the enum.
inline constexpr std::array kAntelopeTypeNames = {
#define PELK_ANTELOPE_TEXT_NAME(member, text_name, storage) std::string_view(text_name),
    PELK_ANTELOPE_TYPES(PELK_ANTELOPE_TEXT_NAME)
#undef PELK_ANTELOPE_TEXT_NAME
};

// The debug names: the members' own (note Uint8 but VarUint32, and
// BlockTimestamp for "block_timestamp_type").
inline constexpr std::array kAntelopeTypeDebugNames = {
#define PELK_ANTELOPE_DEBUG_NAME(member, text_name, storage) std::string_view(#member),
    PELK_ANTELOPE_TYPES(PELK_ANTELOPE_DEBUG_NAME)
#undef PELK_ANTELOPE_DEBUG_NAME
};

inline constexpr std::size_t kAntelopeTypeCount = kAntelopeTypeNames.size();

constexpr std::string_view type_name(AntelopeType t) { return kAntelopeTypeNames[static_cast<std::size_t>(t)]; }
constexpr std::string_view debug_name(AntelopeType t) { return kAntelopeTypeDebugNames[static_cast<std::size_t>(t)]; }

// A built-in type as a compile-time value: what `visit` hands its body.
template <AntelopeType T>
using AntelopeTypeTag = std::integral_constant<AntelopeType, T>;

// Calls body(AntelopeTypeTag<type>{}) and returns what it returns, so that
// one generic body serves all 32 types:
//
//   visit(type, [&]<AntelopeType T>(AntelopeTypeTag<T>) { ... });
//
// Every instantiation of the body must return the same type.
template <class Body>
constexpr decltype(auto) visit(AntelopeType type, Body&& body) {
  switch (type) {
#define PELK_ANTELOPE_VISIT(member, text_name, storage) \
  case AntelopeType::member: return std::forward<Body>(body)(AntelopeTypeTag<AntelopeType::member>{});
    PELK_ANTELOPE_TYPES(PELK_ANTELOPE_VISIT)
#undef PELK_ANTELOPE_VISIT
  }
  __builtin_unreachable();
}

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
