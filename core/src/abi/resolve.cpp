// Resolving an ABI's type expressions once, when it is built (see
// resolved.hpp for what a resolved type holds).

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "abi_data.hpp"
#include "prefix_hashes.hpp"
#include "resolved.hpp"

namespace pelk::abi {
namespace {

ResolvedType::Nesting nesting_of(TypeName rtype, TypeName ftype) {
  const std::string_view ft = ftype.text();
  const bool ft_optional_or_extension = !ft.empty() && (ft.back() == '$' || ft.back() == '?');
  if (rtype.is_optional() && ft_optional_or_extension) return ResolvedType::Nesting::InvalidOptional;
  if (rtype.is_array() && ft_optional_or_extension) return ResolvedType::Nesting::InvalidArray;
  if (rtype.is_binary_extension() && !ft.empty() && ft.back() == '$') return ResolvedType::Nesting::InvalidExtension;
  return ResolvedType::Nesting::Valid;
}

std::uint64_t saturating_decimal(std::string_view digits) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (const char c : digits) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (kMax - digit) / 10) return kMax;
    value = value * 10 + digit;
  }
  return value;
}

using TypedefMap = ABI::TypedefMap;

// Whether a type without an element holds a private key.
bool holds_private_key_itself(const ResolvedType& type) {
  switch (type.kind) {
    case ResolvedType::Kind::Builtin: return type.builtin == AntelopeType::PrivateKey;
    case ResolvedType::Kind::Variant: return type.variant->holds_private_key;
    case ResolvedType::Kind::Struct: return type.struct_->holds_private_key;
    case ResolvedType::Kind::BuiltinArray:
    case ResolvedType::Kind::BuiltinOptional:
    case ResolvedType::Kind::Array:
    case ResolvedType::Kind::Optional:
    case ResolvedType::Kind::SizedArray:
    case ResolvedType::Kind::Unknown: break;
  }
  return false;
}

// Makes the resolved forms of a validated ABI's texts.
class Resolver {
 public:
  Resolver(ABIData& data, const TypeUses& uses)
      : data_(data), uses_(uses), known_nodes_(uses.known.size(), nullptr) {}

  void run() {
    follow_aliases();
    prepare_records();
    data_.resolved.reserve(data_.typedefs.size() * 2 + data_.structs.size() + data_.variants.size() + 32);
    for (std::size_t i = 0; i < data_.typedefs.size(); ++i) {
      resolve(data_.typedefs.entry(i).key, data_.typedefs.hash_at(i));
      resolve(data_.typedefs.entry(i).value);
    }
    for (std::size_t i = 0; i < data_.structs.size(); ++i) resolve_struct(i);
    for (std::size_t i = 0; i < data_.variants.size(); ++i) resolve_variant(i);
    mark_key_holders(data_);
  }

  // Resolves a chain of expressions, each the ftype of the one before,
  // until one that is already known or that has no element. Each text is
  // walked level by level in one pass (TypeLevels, PrefixHashes), so that a
  // long run of suffixes costs its length, not its length squared.
  // `type_hash` is the hash of type's text.
  static const ResolvedType* resolve_chain(const ABIData& data, TypeName type, std::size_t type_hash,
                                           ResolvedTypeArena& nodes,
                                           LookupMap<std::string_view, const ResolvedType*>* memo) {
    if (const auto known = data.resolved.index_of(type.text(), type_hash)) return data.resolved.entry(*known).value;
    std::optional<TypeLevels> levels(std::in_place, type);
    std::optional<PrefixHashes> hashes(std::in_place, type.text());
    const ResolvedType* first = nullptr;
    ResolvedType* parent = nullptr;
    for (;;) {
      const TypeName current = levels->current();
      const std::size_t hashed = parent != nullptr ? hashes->of(current.text().size()) : type_hash;
      const auto known = parent != nullptr ? data.resolved.index_of(current.text(), hashed) : std::nullopt;
      if (known) {
        parent->element = data.resolved.entry(*known).value;
        return first;
      }
      ResolvedType& node = nodes.make();
      if (memo != nullptr) memo->insert_or_assign(current.text(), &node, hashed);
      (parent != nullptr ? parent->element : first) = &node;
      node.name = current;
      std::size_t rtype_hash = hashed;
      if (const auto alias = data.typedefs.index_of(current.text(), hashed)) {
        // From here on the alias's target is walked, a text of the ABI's own.
        const TypeName target = data.alias_targets[*alias];
        levels.emplace(target);
        hashes.emplace(target.text());
        rtype_hash = hashes->of(target.text().size());
      }
      if (!describe(data, *levels, rtype_hash, node)) return first;
      parent = &node;
      levels->next();
    }
  }

 private:
  // The end of each alias's chain, each chain walked once. Validation made
  // sure no chain loops.
  void follow_aliases() {
    const std::size_t n = data_.typedefs.size();
    data_.alias_targets.assign(n, {});
    std::vector<bool> done(n, false);
    std::vector<std::size_t> path;
    for (std::size_t i = 0; i < n; ++i) {
      path.clear();
      std::string_view end;
      for (std::size_t at = i;;) {
        if (done[at]) {
          end = data_.alias_targets[at];
          break;
        }
        path.push_back(at);
        const std::string& target = data_.typedefs.entry(at).value;
        const auto next = data_.typedefs.index_of(target);
        if (!next) {
          end = target;
          break;
        }
        at = *next;
      }
      for (const std::size_t alias : path) {
        data_.alias_targets[alias] = end;
        done[alias] = true;
      }
    }
  }

  void prepare_records() {
    std::size_t fields = 0;
    for (const auto& entry : data_.structs) fields += entry.value.fields.size();
    data_.resolved_fields.reserve(fields);
    data_.resolved_structs.resize(data_.structs.size());
    std::size_t alternatives = 0;
    for (const auto& entry : data_.variants) alternatives += entry.value.types.size();
    data_.resolved_alternatives.reserve(alternatives);
    data_.resolved_variants.resize(data_.variants.size());
  }

  const ResolvedType* resolve(TypeName type, std::size_t hashed) {
    return resolve_chain(data_, type, hashed, data_.nodes, &data_.resolved);
  }
  const ResolvedType* resolve(TypeName type) { return resolve(type, TypedefMap::hash(type.text())); }

  // The text at a position in uses_.known, resolved once: most fields share
  // a few types.
  const ResolvedType* resolve_known(std::uint32_t position) {
    const ResolvedType*& node = known_nodes_[position];
    if (node == nullptr) node = resolve(uses_.known.entry(position).key, uses_.known.hash_at(position));
    return node;
  }

  void resolve_struct(std::size_t index) {
    const Struct& s = data_.structs.entry(index).value;
    ResolvedStruct& out = data_.resolved_structs[index];
    out.definition = &s;
    if (!s.base.empty()) {
      // Validation made sure the base is a struct.
      out.base = &data_.resolved_structs[*data_.structs.index_of(s.base)];
      out.base_type = resolve(s.base);
    }
    const std::size_t first = data_.resolved_fields.size();
    for (const Field& field : s.fields) {
      const ResolvedType* resolved = resolve_known(uses_.fields[data_.resolved_fields.size()]);
      data_.resolved_fields.push_back(ResolvedField{field.name, field.type_, resolved});
    }
    out.fields = std::span(data_.resolved_fields).subspan(first, s.fields.size());
    resolve(s.name, data_.structs.hash_at(index));
  }

  void resolve_variant(std::size_t index) {
    const Variant& v = data_.variants.entry(index).value;
    ResolvedVariant& out = data_.resolved_variants[index];
    const std::size_t first = data_.resolved_alternatives.size();
    for (const std::string& type : v.types) {
      data_.resolved_alternatives.push_back({type, resolve_known(uses_.alternatives[data_.resolved_alternatives.size()])});
    }
    out.alternatives = std::span(data_.resolved_alternatives).subspan(first, v.types.size());
    resolve(v.name, data_.variants.hash_at(index));
  }

  // Fills node for the level that `levels` stands at, its rtype, leaving
  // its element to the caller; returns whether it has one. `hashed` is the
  // hash of rtype's text.
  static bool describe(const ABIData& data, const TypeLevels& levels, std::size_t hashed, ResolvedType& node) {
    using Suffix = TypeLevels::Suffix;
    node.rtype = levels.current();
    node.ftype = levels.fundamental();
    node.nesting = nesting_of(node.rtype, node.ftype);
    if (levels.suffix() == Suffix::SizedArray) {
      node.kind = ResolvedType::Kind::SizedArray;
      node.size = saturating_decimal(levels.sized_digits());
      return true;
    }
    if (const auto builtin = node.ftype.builtin()) {
      node.builtin = *builtin;
      switch (levels.suffix()) {
        case Suffix::Array: node.kind = ResolvedType::Kind::BuiltinArray; return true;
        case Suffix::Optional: node.kind = ResolvedType::Kind::BuiltinOptional; return true;
        default: node.kind = ResolvedType::Kind::Builtin; return false;
      }
    }
    if (levels.suffix() == Suffix::Array) {
      node.kind = ResolvedType::Kind::Array;
      return true;
    }
    if (levels.suffix() == Suffix::Optional) {
      node.kind = ResolvedType::Kind::Optional;
      return true;
    }
    if (const auto variant = data.variants.index_of(node.rtype.text(), hashed)) {
      node.kind = ResolvedType::Kind::Variant;
      node.variant = &data.resolved_variants[*variant];
    } else if (const auto s = data.structs.index_of(node.rtype.text(), hashed)) {
      node.kind = ResolvedType::Kind::Struct;
      node.struct_ = &data.resolved_structs[*s];
    } else {
      node.kind = ResolvedType::Kind::Unknown;
    }
    return false;
  }

  ABIData& data_;
  const TypeUses& uses_;
  std::vector<const ResolvedType*> known_nodes_;
};

}  // namespace

void resolve_types(ABIData& data, const TypeUses& uses) { Resolver(data, uses).run(); }

const ResolvedType* find_resolved(const ABI& abi, TypeName type) {
  const ResolvedType* const* found = data_of(abi).resolved.find(type.text());
  return found != nullptr ? *found : nullptr;
}

const ResolvedType& resolve(const ABI& abi, TypeName type, ResolvedScratch& scratch) {
  ResolvedTypeArena& nodes = scratch.nodes_;
  const std::size_t made_before = nodes.size();
  const ResolvedType& resolved =
      *Resolver::resolve_chain(data_of(abi), type, TypedefMap::hash(type.text()), nodes, nullptr);
  // The nodes made here are one chain, each level an array or optional of
  // the next: all of them hold a key exactly when the last one's element,
  // a type of the ABI's own, does, or else the last one itself.
  const ResolvedType* last = nullptr;
  nodes.for_each([&last](const ResolvedType& node) { last = &node; }, made_before);
  if (last != nullptr) {
    const bool holds =
        last->element != nullptr ? last->element->holds_private_key : holds_private_key_itself(*last);
    nodes.for_each([holds](ResolvedType& node) { node.holds_private_key = holds; }, made_before);
  }
  return resolved;
}

const ResolvedStruct* resolved_struct(const ABI& abi, std::string_view name) {
  const ABIData& data = data_of(abi);
  const auto index = data.structs.index_of(name);
  return index ? &data.resolved_structs[*index] : nullptr;
}

const ResolvedVariant* resolved_variant(const ABI& abi, std::string_view name) {
  const ABIData& data = data_of(abi);
  const auto index = data.variants.index_of(name);
  return index ? &data.resolved_variants[*index] : nullptr;
}

}  // namespace pelk::abi
