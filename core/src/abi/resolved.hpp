#pragma once
// Type expressions of an ABI, resolved once when the ABI is built, so that
// the encoder and the decoder never parse a text or follow an alias per call.
//
// A ResolvedType is what the coders' rules make of one type expression:
//   1. rtype: the expression with aliases followed (while the whole text is
//      an alias, it is replaced by the alias's target);
//   2. ftype: rtype.fundamental_type() (one level of "[]", "[N]" or "?" off);
//   3. nesting: the encoder's check of rtype and ftype, made before anything
//      else (Valid, or which of "invalid optional/array/extension nesting");
//   4. kind, tested in this order:
//        SizedArray       rtype.is_sized_array(); `element` is ftype, `size` N
//        Builtin          rtype is a built-in name; `builtin`
//        BuiltinArray     "T[]" with ftype a built-in name T; `builtin`
//        BuiltinOptional  "T?" with ftype a built-in name T; `builtin`
//        Array            "X[]", X not a built-in name; `element` is X
//        Optional         "X?"; `element` is X
//        Variant          rtype names a variant; `variant`
//        Struct           rtype names a struct; `struct_`
//        Unknown          none of these (the coders' unknown-type errors)
//      For the four array and optional kinds `element` is ftype resolved
//      (for BuiltinArray and BuiltinOptional a Builtin node).
// Element, variant and struct links are plain pointers, so recursive types
// (a struct holding an array of itself) form a graph, not a tree.
//
// A ResolvedStruct keeps the struct's levels apart, as the coders need them:
// its base (for the decoder, the struct named by `base`; for the encoder,
// that name resolved as a type expression, since it encodes the base through
// the type rules), then its own fields, each with the declared type ("$"
// included) and that type without one final "$", resolved.
//
// Each resolved type, struct and variant also knows whether a value of it may
// hold a private key anywhere inside it, so that what the coders show of a
// value can be redacted without walking the type graph again.
//
// Everything points into the ABI that made it and lives as long as that ABI.
// Names that the ABI never mentions (a caller's "transfer[]") are resolved
// on demand by resolve() into a ResolvedScratch that the caller keeps.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "pelk/abi/definition.hpp"
#include "pelk/abi/typename.hpp"
#include "pelk/types/antelopetype.hpp"

namespace pelk::abi {

class ABI;

struct ResolvedStruct;
struct ResolvedVariant;

struct ResolvedType {
  enum class Kind : std::uint8_t {
    Builtin,
    BuiltinArray,
    BuiltinOptional,
    Array,
    Optional,
    SizedArray,
    Variant,
    Struct,
    Unknown,
  };
  // The encoder refuses these before looking at the value, with
  // "invalid optional nesting for type {rtype}" and so on.
  enum class Nesting : std::uint8_t { Valid, InvalidOptional, InvalidArray, InvalidExtension };

  Kind kind = Kind::Unknown;
  Nesting nesting = Nesting::Valid;
  AntelopeType builtin = AntelopeType::Bool;  // Builtin, BuiltinArray, BuiltinOptional
  bool holds_private_key = false;
  std::uint32_t index = 0;                     // its place among the nodes of its arena
  std::uint64_t size = 0;                      // SizedArray: N, saturated at the u64 maximum
  const ResolvedType* element = nullptr;       // the array and optional kinds
  const ResolvedVariant* variant = nullptr;    // Variant
  const ResolvedStruct* struct_ = nullptr;     // Struct
  TypeName name;   // as written
  TypeName rtype;  // aliases followed
  TypeName ftype;  // rtype.fundamental_type()
};

struct ResolvedField {
  std::string_view name;
  TypeName type;                          // as declared, "$" included
  const ResolvedType* resolved = nullptr;  // type.without_binary_extension()

  bool is_binary_extension() const { return type.is_binary_extension(); }
  bool is_optional() const { return type.is_optional(); }
};

struct ResolvedStruct {
  const definition::Struct* definition = nullptr;
  const ResolvedStruct* base = nullptr;      // null when the struct has no base
  const ResolvedType* base_type = nullptr;  // the base's name resolved; null when no base
  std::span<const ResolvedField> fields;    // own fields, in declared order
  bool holds_private_key = false;           // in a field of its own or of a base

  std::string_view name() const { return definition->name; }
};

struct ResolvedAlternative {
  TypeName type;  // as listed
  const ResolvedType* resolved = nullptr;
};

struct ResolvedVariant {
  std::span<const ResolvedAlternative> alternatives;  // in listed order
  bool holds_private_key = false;                     // in any alternative

  // The position of the first alternative whose text is exactly type.
  std::optional<std::uint32_t> position(std::string_view type) const {
    for (std::size_t i = 0; i < alternatives.size(); ++i) {
      if (alternatives[i].type.text() == type) return static_cast<std::uint32_t>(i);
    }
    return std::nullopt;
  }
};

// Storage for resolved types whose addresses never change: nodes are made
// in chunks, and a chunk is never moved. A chunk is left uninitialized until
// its nodes are made, as most of the last one stays unused.
class ResolvedTypeArena {
 public:
  explicit ResolvedTypeArena(std::size_t chunk_size) : chunk_size_(chunk_size) {}
  ResolvedType& make() {
    if (chunks_.empty() || used_ == chunk_size_) {
      chunks_.push_back(std::make_unique_for_overwrite<Slot[]>(chunk_size_));
      used_ = 0;
    }
    ResolvedType& node = *new (&chunks_.back()[used_++]) ResolvedType{};
    node.index = static_cast<std::uint32_t>(size() - 1);
    return node;
  }

  std::size_t size() const { return chunks_.empty() ? 0 : (chunks_.size() - 1) * chunk_size_ + used_; }
  // Calls f with each node from the one at index `from` on, in the order
  // they were made.
  template <class F>
  void for_each(F f, std::size_t from = 0) {
    for (std::size_t chunk = from / chunk_size_, at = from % chunk_size_; chunk < chunks_.size(); ++chunk, at = 0) {
      const std::size_t count = chunk + 1 == chunks_.size() ? used_ : chunk_size_;
      for (; at < count; ++at) f(*std::launder(reinterpret_cast<ResolvedType*>(chunks_[chunk][at].bytes)));
    }
  }

 private:
  // Nodes are never destroyed, only their storage released.
  static_assert(std::is_trivially_destructible_v<ResolvedType>);
  struct Slot {
    alignas(ResolvedType) std::byte bytes[sizeof(ResolvedType)];
  };

  std::size_t chunk_size_;
  std::size_t used_ = 0;
  std::vector<std::unique_ptr<Slot[]>> chunks_;
};

// Holds the nodes that resolve() makes for a name the ABI never mentions.
// Keep it (and the name's text) while using what resolve returned.
class ResolvedScratch {
 private:
  friend const ResolvedType& resolve(const ABI& abi, TypeName type, ResolvedScratch& scratch);
  ResolvedTypeArena nodes_{8};
};

// The resolved form of an expression the ABI mentions (a struct, variant or
// alias name, an alias's target, a base, a field's type without "$", a
// variant's alternative, or a built-in name met among these); null for
// others.
const ResolvedType* find_resolved(const ABI& abi, TypeName type);
// The resolved form of any expression; nodes for one the ABI never mentions
// are made in scratch.
const ResolvedType& resolve(const ABI& abi, TypeName type, ResolvedScratch& scratch);
const ResolvedStruct* resolved_struct(const ABI& abi, std::string_view name);
const ResolvedVariant* resolved_variant(const ABI& abi, std::string_view name);

}  // namespace pelk::abi
