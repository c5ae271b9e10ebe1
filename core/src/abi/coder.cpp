#include "coder.hpp"

#include <unordered_map>
#include <unordered_set>

#include "pelk/diag.hpp"
#include "pelk/secret.hpp"

namespace pelk::abi::coder {
namespace {

using Kind = ResolvedType::Kind;

// A walk over the graph of types reachable from some start, each type and
// struct visited once (recursive types form cycles).
class KeySearch {
 public:
  bool from_type(const ResolvedType* type) {
    visit(type);
    return run();
  }
  bool from_struct(const ResolvedStruct& s) {
    visit_struct(s);
    return run();
  }

 private:
  void visit(const ResolvedType* type) {
    if (type != nullptr && seen_.insert(type).second) todo_.push_back(type);
  }
  void visit_struct(const ResolvedStruct& s) {
    for (const ResolvedStruct* level = &s; level != nullptr; level = level->base) {
      if (!seen_.insert(level).second) return;
      visit(level->base_type);
      for (const ResolvedField& field : level->fields) visit(field.resolved);
    }
  }

  bool run() {
    while (!todo_.empty()) {
      const ResolvedType& type = *todo_.back();
      todo_.pop_back();
      switch (type.kind) {
        case Kind::Builtin:
        case Kind::BuiltinArray:
        case Kind::BuiltinOptional:
          if (type.builtin == AntelopeType::PrivateKey) return true;
          break;
        case Kind::Array:
        case Kind::Optional:
        case Kind::SizedArray: visit(type.element); break;
        case Kind::Variant:
          for (const ResolvedAlternative& alternative : type.variant->alternatives) visit(alternative.resolved);
          break;
        case Kind::Struct: visit_struct(*type.struct_); break;
        case Kind::Unknown: break;
      }
    }
    return false;
  }

  std::unordered_set<const void*> seen_;
  std::vector<const ResolvedType*> todo_;
};

// Makes redacted copies, remembering which types may hold a key.
class Redactor {
 public:
  json::Value value(const ResolvedType& type, const json::Value& value, std::size_t depth) {
    if (!holds_key(type)) return value;
    // Past the depth the coders follow, nothing is looked into.
    if (depth > kMaxCoderDepth) return redacted_marker();
    switch (type.kind) {
      case Kind::Builtin: return redacted_marker();
      case Kind::BuiltinArray:
        if (const json::Array* items = value.as_array()) return json::Array(items->size(), redacted_marker());
        return redacted_marker();
      case Kind::BuiltinOptional: return value.is_null() ? value : redacted_marker();
      case Kind::Array:
      case Kind::SizedArray:
        if (const json::Array* items = value.as_array()) return this->items(*type.element, *items, depth);
        return redacted_marker();
      case Kind::Optional: return value.is_null() ? value : this->value(*type.element, value, depth + 1);
      case Kind::Variant: return variant(*type.variant, value, depth);
      case Kind::Struct: return structure(*type.struct_, value, depth);
      case Kind::Unknown: break;
    }
    return value;
  }

  json::Value structure(const ResolvedStruct& s, const json::Value& value, std::size_t depth) {
    if (const json::Object* members = value.as_object()) {
      json::Object out;
      out.reserve(members->size());
      for (const json::Member& m : *members) {
        bool mixed = false;
        const ResolvedType* type = secret_field_type(s, m.key, mixed);
        if (mixed) {
          out.push_back(m.key, redacted_marker());
        } else {
          out.push_back(m.key, type != nullptr ? this->value(*type, m.value, depth + 1) : m.value);
        }
      }
      return out;
    }
    // The positional form, for a struct without a base.
    if (const json::Array* items = value.as_array(); items != nullptr && s.base == nullptr) {
      json::Array out;
      out.reserve(items->size());
      for (std::size_t i = 0; i < items->size(); ++i) {
        const ResolvedType* type = i < s.fields.size() ? s.fields[i].resolved : nullptr;
        out.push_back(type != nullptr ? this->value(*type, (*items)[i], depth + 1) : (*items)[i]);
      }
      return out;
    }
    return redacted_marker();
  }

  bool holds_key(const ResolvedType& type) {
    const auto [at, added] = memo_.try_emplace(&type, false);
    if (added) at->second = holds_private_key(type);
    return at->second;
  }

 private:
  json::Value items(const ResolvedType& element, const json::Array& items, std::size_t depth) {
    json::Array out;
    out.reserve(items.size());
    for (const json::Value& item : items) out.push_back(value(element, item, depth + 1));
    return out;
  }

  json::Value variant(const ResolvedVariant& variant, const json::Value& value, std::size_t depth) {
    const json::Array* pair = value.as_array();
    if (pair == nullptr || pair->size() != 2 || !(*pair)[0].is_string()) return redacted_marker();
    const auto position = variant.position(*(*pair)[0].as_string());
    if (!position) return redacted_marker();
    json::Array out;
    out.reserve(2);
    out.push_back((*pair)[0]);
    out.push_back(this->value(*variant.alternatives[*position].resolved, (*pair)[1], depth + 1));
    return out;
  }

  // The type of the fields named `key` in the struct and its bases that may
  // hold a key: null when none may; `mixed` is set when several such fields
  // have different types, and then the member is hidden whole.
  const ResolvedType* secret_field_type(const ResolvedStruct& s, std::string_view key, bool& mixed) {
    const ResolvedType* found = nullptr;
    for (const ResolvedStruct* level = &s; level != nullptr; level = level->base) {
      for (const ResolvedField& field : level->fields) {
        if (field.name != key || !holds_key(*field.resolved)) continue;
        if (found != nullptr && found != field.resolved) mixed = true;
        found = field.resolved;
      }
    }
    return found;
  }

  std::unordered_map<const ResolvedType*, bool> memo_;
};

}  // namespace

bool holds_private_key(const ResolvedType& type) { return KeySearch().from_type(&type); }
bool holds_private_key(const ResolvedStruct& s) { return KeySearch().from_struct(s); }

json::Value redacted_marker() { return json::Value(diag::kRedacted); }

json::Value redacted(const ResolvedType& type, const json::Value& value) {
  return shown_value(Redactor().value(type, value, 0));
}

json::Value redacted(const ResolvedStruct& s, const json::Value& value) {
  if (!holds_private_key(s)) return shown_value(value);
  return shown_value(Redactor().structure(s, value, 0));
}

StructForm::StructForm(const ABI& abi, const Struct& s) {
  if (const ResolvedStruct* own = abi.resolved_struct(s.name); own != nullptr && own->definition == &s) {
    form_ = own;
    return;
  }
  local_.definition = &s;
  if (!s.base.empty()) {
    local_.base = abi.resolved_struct(s.base);
    local_.base_type = &abi.resolve(s.base, scratch_);
  }
  fields_.reserve(s.fields.size());
  for (const Field& field : s.fields) {
    const TypeName declared(field.type_);
    fields_.push_back(ResolvedField{field.name, declared, &abi.resolve(declared.without_binary_extension(), scratch_)});
  }
  local_.fields = fields_;
  form_ = &local_;
}

}  // namespace pelk::abi::coder
