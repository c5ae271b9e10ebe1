#pragma once
// What building an ABI makes, as the building, the resolving and the coders
// share it.

#include <cstdint>
#include <string_view>
#include <vector>

#include "pelk/abi/lookup_map.hpp"
#include "pelk/abi/serializer.hpp"
#include "resolved.hpp"

namespace pelk::abi {

// Built once, then never changed.
struct ABIData {
  ABI::TypedefMap typedefs;
  ABI::StructMap structs;
  ABI::ActionMap actions;
  ABI::TableMap tables;
  ABI::VariantMap variants;
  ABI::ActionResultMap action_results;

  // Per typedef entry: the text its chain of aliases ends at.
  std::vector<std::string_view> alias_targets;
  ResolvedTypeArena nodes{128};
  LookupMap<std::string_view, const ResolvedType*> resolved;
  std::vector<ResolvedStruct> resolved_structs;  // parallel to structs
  std::vector<ResolvedField> resolved_fields;
  std::vector<ResolvedVariant> resolved_variants;  // parallel to variants
  std::vector<ResolvedAlternative> resolved_alternatives;
};

const ABIData& data_of(const ABI& abi);

// The type texts that validation checked, kept for resolving: each distinct
// text once with whether it is a type, and per struct field and per variant
// alternative, in order, the position of its text.
struct TypeUses {
  LookupMap<std::string_view, bool> known;
  std::vector<std::uint32_t> fields;
  std::vector<std::uint32_t> alternatives;
};

// The integrity checks of building, run over what was built; on success,
// `uses` (when given) is what they checked.
Result<void, ABIError> validate(const ABIData& data, TypeUses* uses);

// Fills the resolved forms of a validated ABI; `uses` is what its
// validation recorded.
void resolve_types(ABIData& data, const TypeUses& uses);

// Sets holds_private_key on every resolved type, struct and variant of the
// ABI, once they are all made.
void mark_key_holders(ABIData& data);

}  // namespace pelk::abi
