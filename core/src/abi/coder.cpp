/*
 * Makes copies of JSON values with the parts that may hold a private key replaced by the redacted
 * marker, guided by resolved ABI types. Redactor walks a value and its type together, adding one
 * to the depth at each step into a struct field, variant value, optional or container item. The
 * public redacted overloads start that walk at depth 0 and pass the result through shown_value.
 * StructForm gives a resolved view of a struct definition, built locally when the ABI holds none
 * for that exact definition.
 */
#include "coder.hpp"

#include "pelk/diag.hpp"
#include "pelk/secret.hpp"

namespace pelk::abi::coder {
namespace {

using Kind = ResolvedType::Kind;

// Makes redacted copies of values.
class Redactor {
 public:
  json::Value value(const ResolvedType& type, const json::Value& value, std::size_t depth) {
    // A type that cannot hold a key keeps its whole subtree unchanged, so only key-bearing
    // branches are copied and examined.
    if (!type.holds_private_key) return value;
    // Past the depth the coders follow, nothing is looked into.
    if (depth > kMaxCoderDepth) return redacted_marker();
    switch (type.kind) {
      case Kind::Builtin: return redacted_marker();
      case Kind::BuiltinArray:
        // Each item of a builtin array is replaced but the length is kept, e.g. three keys become
        // three markers.
        if (const json::Array* items = value.as_array()) return json::Array(items->size(), redacted_marker());
        return redacted_marker();
      // A null optional holds nothing to hide, so null stays visible.
      case Kind::BuiltinOptional: return value.is_null() ? value : redacted_marker();
      case Kind::Array:
      case Kind::SizedArray:
        if (const json::Array* items = value.as_array()) return this->items(*type.element, *items, depth);
        return redacted_marker();
      case Kind::Optional: return value.is_null() ? value : this->value(*type.element, value, depth + 1);
      case Kind::Variant: return variant(*type.variant, value, depth);
      case Kind::Struct: return structure(*type.struct_, value, depth);
      // Unknown types fall through and keep the value as given.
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
        // When same-named fields of different key-bearing types exist across the base chain, it is
        // unclear which applies, so the whole member is hidden.
        if (mixed) {
          out.push_back(m.key, redacted_marker());
        } else {
          // Members matching no key-bearing field stay as they are.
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
        // Items past the declared fields have no type and are kept unchanged.
        const ResolvedType* type = i < s.fields.size() ? s.fields[i].resolved : nullptr;
        out.push_back(type != nullptr ? this->value(*type, (*items)[i], depth + 1) : (*items)[i]);
      }
      return out;
    }
    // A value of neither expected shape, or an array for a struct with a base, is hidden whole.
    return redacted_marker();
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
    // A variant value must be a [name, value] pair with a string name; anything else is hidden
    // whole.
    if (pair == nullptr || pair->size() != 2 || !(*pair)[0].is_string()) return redacted_marker();
    const auto position = variant.position(*(*pair)[0].as_string());
    if (!position) return redacted_marker();
    json::Array out;
    out.reserve(2);
    out.push_back((*pair)[0]);
    // The alternative's name stays visible; only its value is redacted.
    out.push_back(this->value(*variant.alternatives[*position].resolved, (*pair)[1], depth + 1));
    return out;
  }

  // The type of the fields named `key` in the struct and its bases that may
  // hold a key: null when none may; `mixed` is set when several such fields
  // have different types, and then the member is hidden whole.
  const ResolvedType* secret_field_type(const ResolvedStruct& s, std::string_view key, bool& mixed) {
    const ResolvedType* found = nullptr;
    // Walks from the struct through each base, so fields declared at any level are considered.
    for (const ResolvedStruct* level = &s; level != nullptr; level = level->base) {
      for (const ResolvedField& field : level->fields) {
        if (field.name != key || !field.resolved->holds_private_key) continue;
        if (found != nullptr && found != field.resolved) mixed = true;
        found = field.resolved;
      }
    }
    return found;
  }
};

}  // namespace

json::Value redacted_marker() { return json::Value(diag::kRedacted); }

json::Value redacted(const ResolvedType& type, const json::Value& value) {
  return shown_value(Redactor().value(type, value, 0));
}

json::Value redacted(const ResolvedStruct& s, const json::Value& value) {
  // A struct with no key-bearing part is shown as is, without walking it.
  if (!s.holds_private_key) return shown_value(value);
  return shown_value(Redactor().structure(s, value, 0));
}

StructForm::StructForm(const ABI& abi, const Struct& s) {
  // The ABI's resolved form is reused only when it was built from this very definition, compared
  // by address; a different definition with the same name is resolved here.
  if (const ResolvedStruct* own = resolved_struct(abi, s.name); own != nullptr && own->definition == &s) {
    form_ = own;
    return;
  }
  local_.definition = &s;
  if (!s.base.empty()) {
    local_.base = resolved_struct(abi, s.base);
    local_.base_type = &resolve(abi, s.base, scratch_);
    local_.holds_private_key = (local_.base != nullptr && local_.base->holds_private_key) ||
                               local_.base_type->holds_private_key;
  }
  fields_.reserve(s.fields.size());
  for (const Field& field : s.fields) {
    const TypeName declared(field.type_);
    const ResolvedType& resolved = resolve(abi, declared.without_binary_extension(), scratch_);
    fields_.push_back(ResolvedField{field.name, declared, &resolved});
    // The struct may hold a key when its base or any field may.
    local_.holds_private_key = local_.holds_private_key || resolved.holds_private_key;
  }
  local_.fields = fields_;
  form_ = &local_;
}

}  // namespace pelk::abi::coder
