// The encoder: a JSON-like value into the binary form of an ABI type.

#include <string>
#include <unordered_map>

#include "coder.hpp"
#include "quote.hpp"
#include "pelk/abi/serializer.hpp"
#include "resolved.hpp"
#include "pelk/diag.hpp"
#include "pelk/json/writer.hpp"
#include "pelk/secret.hpp"
#include "pelk/text.hpp"
#include "pelk/types/antelopevalue.hpp"

namespace pelk::abi {
namespace {

using Kind = ResolvedType::Kind;

// A fresh output buffer gets room for a typical action's data at once.
constexpr std::size_t kFirstReserve = 64;

ABIError encode_error(std::string message) { return ABIError::encode_error(std::move(message)); }

ABIError unknown_type(TypeName rtype) { return encode_error("unknown ABI type: " + ticked(rtype.text())); }

ABIError too_deep(TypeName rtype) {
  return encode_error("nesting deeper than " + std::to_string(kMaxCoderDepth) + " levels at type " +
                      ticked(rtype.text()));
}

// Called by value before it dispatches on the kind, so a type whose nesting was found invalid
// fails as an integrity error before any byte of it is written.
Result<void, ABIError> check_nesting(const ResolvedType& type) {
  switch (type.nesting) {
    case ResolvedType::Nesting::Valid: return {};
    case ResolvedType::Nesting::InvalidOptional:
      return fail(ABIError::integrity_error("invalid optional nesting for type " + shown_text(type.rtype.text())));
    case ResolvedType::Nesting::InvalidArray:
      return fail(ABIError::integrity_error("invalid array nesting for type " + shown_text(type.rtype.text())));
    case ResolvedType::Nesting::InvalidExtension:
      return fail(ABIError::integrity_error("invalid extension nesting for type " + shown_text(type.rtype.text())));
  }
  return {};
}

// Finds the members of the input's objects by name: by a scan in a small
// object, by an index made once for a large one, so that the fields of a
// large struct cost its size and not its size squared. An index is kept
// while the encoding runs, since a struct's bases look into the same object.
class MemberLookup {
 public:
  // The first member named `name`, or null.
  const json::Value* find(const json::Object& object, std::string_view name) {
    // Objects of 16 members or fewer are looked up with the object's own find, without building an
    // index.
    if (object.size() <= kScanned) return object.find(name);
    // Indexes are keyed by the object's address, so each large object is indexed once and reused
    // when a base struct looks into the same object; the address must stay valid for as long as
    // the encoder runs.
    auto [at, added] = indexes_.try_emplace(&object);
    Index& index = at->second;
    if (added) {
      index.reserve(object.size());
      std::uint32_t position = 0;
      for (const json::Member& m : object) {
        const std::size_t hashed = Index::hash(m.key);
        // A key met again keeps the position of its first occurrence, so the index returns the
        // same member as the scan does.
        if (!index.index_of(m.key, hashed)) index.insert_or_assign(std::string_view(m.key), position, hashed);
        ++position;
      }
    }
    const std::uint32_t* position = index.find(name);
    return position != nullptr ? &(object.begin() + *position)->value : nullptr;
  }

 private:
  static constexpr std::size_t kScanned = 16;
  using Index = LookupMap<std::string_view, std::uint32_t>;
  std::unordered_map<const json::Object*, Index> indexes_;
};

// Appends to out_ as it goes; on failure, bytes written before the error remain in out_. members_
// lives for the whole encoding so that indexes are shared across nested structs.
class Encoder {
 public:
  explicit Encoder(Bytes& out) : out_(out) {}

  // `depth` counts the levels of nested values, the outermost being 1.
  Result<void, ABIError> value(const ResolvedType& type, const json::Value& v, std::size_t depth) {
    if (depth > kMaxCoderDepth) return fail(too_deep(type.rtype));
    // Both the span and the event show the value through redaction, so a private key never reaches
    // the diagnostics.
    PELK_SPAN(span, diag::Level::Info, coder::kTarget, "encode_variant_",
              diag::Field{"typename", debug_quote(shown_view(type.name.text()))},
              diag::Field{"object", json::to_debug_string(coder::redacted(type, v))});
    PELK_EVENT(diag::Level::Debug, coder::kTarget, diag::Field{"rtype", shown_text(type.rtype.text())},
               diag::Field{"ftype", shown_text(type.ftype.text())});
    PELK_TRY_VOID(check_nesting(type));
    switch (type.kind) {
      case Kind::Builtin: return builtin(type.builtin, v);
      case Kind::BuiltinArray: return builtin_array(type, v);
      case Kind::BuiltinOptional:
        // An optional writes the byte 0 for null, or the byte 1 followed by the value.
        if (v.is_null()) return absent();
        out_.push_back(1);
        return builtin(type.builtin, v);
      case Kind::Array: return array(type, v, depth);
      case Kind::Optional:
        if (v.is_null()) return absent();
        out_.push_back(1);
        return value(*type.element, v, depth + 1);
      case Kind::SizedArray: return sized_array(type, v, depth);
      case Kind::Variant: return variant(type, v, depth);
      case Kind::Struct: return structure(*type.struct_, v, depth);
      case Kind::Unknown: break;
    }
    return fail(unknown_type(type.rtype));
  }

  Result<void, ABIError> structure(const ResolvedStruct& s, const json::Value& v, std::size_t depth) {
    // A struct accepts either an object, whose members are matched by name, or an array, whose
    // elements are matched by position; anything else is refused and shown redacted.
    if (const json::Object* members = v.as_object()) return from_object(s, v, *members, depth);
    if (const json::Array* items = v.as_array()) return from_array(s, *items, depth);
    return fail(encode_error("unexpected input while encoding struct " + primed(s.name()) + ": " +
                             json::to_string(coder::redacted(s, v))));
  }

 private:
  Result<void, ABIError> absent() {
    out_.push_back(0);
    return {};
  }

  Result<void, ABIError> builtin(AntelopeType type, const json::Value& v) {
    // Bound to the value in the result: a copy would cost a move of it.
    PELK_TRY(const auto& converted, AntelopeValue::from_variant(type, v), [&](InvalidValue e) {
      // A private key that fails to convert is reported as the marker and not as the given text.
      const json::Value shown = type == AntelopeType::PrivateKey ? coder::redacted_marker() : v;
      return ABIError::variant_conversion_error(shown, make_cause(std::move(e)));
    });
    converted.to_bin(out_);
    return {};
  }

  static ABIError incompatible(const ResolvedType& type, const json::Value& v) {
    return ABIError::incompatible_variant_types(type.rtype.text(), coder::redacted(type, v));
  }

  void write_count(std::size_t n) { out_.write_var_u32(static_cast<std::uint32_t>(n)); }

  Result<void, ABIError> builtin_array(const ResolvedType& type, const json::Value& v) {
    const json::Array* items = v.as_array();
    if (items == nullptr) return fail(incompatible(type, v));
    write_count(items->size());
    for (const json::Value& item : *items) {
      PELK_TRY_VOID(builtin(type.builtin, item));
    }
    return {};
  }

  Result<void, ABIError> array(const ResolvedType& type, const json::Value& v, std::size_t depth) {
    const json::Array* items = v.as_array();
    if (items == nullptr) return fail(incompatible(type, v));
    write_count(items->size());
    return elements(*type.element, *items, depth);
  }

  Result<void, ABIError> elements(const ResolvedType& element, const json::Array& items, std::size_t depth) {
    for (const json::Value& item : items) {
      PELK_TRY_VOID(value(element, item, depth + 1));
    }
    return {};
  }

  // Exactly N elements and no count, as the chain writes fixed-size arrays;
  // an input array of another length is refused.
  Result<void, ABIError> sized_array(const ResolvedType& type, const json::Value& v, std::size_t depth) {
    if (!coder::is_codable_sized_array(type)) return fail(unknown_type(type.rtype));
    const json::Array* items = v.as_array();
    if (items == nullptr) return fail(incompatible(type, v));
    // An input array of 3 elements for type "int8[4]" fails here, before any element is written.
    if (items->size() != type.size) {
      return fail(encode_error("expected input array of " + std::to_string(type.size) + " elements for type " +
                               shown_text(type.rtype.text()) + ", got " + std::to_string(items->size())));
    }
    return elements(*type.element, *items, depth);
  }

  Result<void, ABIError> variant(const ResolvedType& type, const json::Value& v, std::size_t depth) {
    PELK_EVENT(diag::Level::Debug, coder::kTarget,
               diag::Field{"message", "serializing type " + debug_quote(shown_view(type.rtype.text())) +
                                          " with variant: " + json::to_debug_string(coder::redacted(type, v))});
    const json::Array* pair = v.as_array();
    // The input must be ["alternative name", value]: the alternative's position is written as a
    // varuint32 tag and the value follows. With alternatives int8 and string, ["string", "hi"]
    // writes tag 1 and then "hi".
    if (pair == nullptr || pair->size() != 2) {
      return fail(encode_error("expected input to be an array of 2 elements while processing variant: " +
                               json::to_string(coder::redacted(type, v))));
    }
    const auto given = (*pair)[0].as_string();
    if (!given) {
      return fail(encode_error("expected variant typename to be a string: " + json::to_string(shown_value((*pair)[0]))));
    }
    const auto position = type.variant->position(*given);
    if (!position) {
      return fail(encode_error("specified type " + ticked(*given) + " is not valid within the variant " +
                               primed(type.rtype.text())));
    }
    write_count(*position);
    return value(*type.variant->alternatives[*position].resolved, (*pair)[1], depth + 1);
  }

  // The base's fields come from the same object, encoded first through the
  // base's name; then the own fields in order. Once an absent extension
  // field has been passed, no later field may be given.
  Result<void, ABIError> from_object(const ResolvedStruct& s, const json::Value& v, const json::Object& members,
                                     std::size_t depth) {
    // The base is encoded from the whole object v, so its fields are looked up in the same members
    // and written before the own fields.
    if (s.base_type != nullptr) {
      PELK_TRY_VOID(value(*s.base_type, v, depth + 1));
    }
    bool extension_left_out = false;
    for (const ResolvedField& field : s.fields) {
      // Traced for fields a, b$, c$: {a:1} writes a and skips b and c; {a:1, c:2} passes b absent
      // and then fails on c as unexpected. The same holds when an optional field comes after a
      // skipped extension, since encoding it would write a 0 byte.
      const json::Value* member = members_.find(members, field.name);
      if (member == nullptr && field.is_binary_extension()) {
        extension_left_out = true;
        continue;
      }
      if (extension_left_out && (member != nullptr || field.is_optional())) {
        return fail(encode_error("Unexpected field " + primed(field.name) +
                                 " found in input object while processing struct " + primed(s.name())));
      }
      if (member != nullptr) {
        PELK_TRY_VOID(value(*field.resolved, *member, depth + 1));
      } else if (field.is_optional()) {
        // A missing optional field is encoded as null and writes the byte 0.
        PELK_TRY_VOID(value(*field.resolved, json::Value(), depth + 1));
      } else if (extension_left_out) {
        return fail(encode_error("Encountered field " + primed(field.name) +
                                 " without binary extension designation while processing struct " + primed(s.name())));
      } else {
        return fail(encode_error("missing field " + primed(field.name) + " in input object while processing struct " +
                                 primed(s.name())));
      }
    }
    return {};
  }

  // Element i is field i. The array may end at an extension field only when
  // every later field is one too: the decoder refuses data that ends before
  // a field without "$".
  Result<void, ABIError> from_array(const ResolvedStruct& s, const json::Array& items, std::size_t depth) {
    // An array input gives no way to tell base fields from own fields, so structs with a base are
    // refused.
    if (!s.definition->base.empty()) {
      return fail(encode_error("using input array to specify the fields of the derived struct " + primed(s.name()) +
                               "; input arrays are currently only allowed for structs without a base"));
    }
    for (std::size_t i = 0; i < s.fields.size(); ++i) {
      if (i < items.size()) {
        PELK_TRY_VOID(value(*s.fields[i].resolved, items[i], depth + 1));
        continue;
      }
      // Traced for fields a, b$, c with input [1]: at b the search finds c, so the error names c.
      // With fields a, b$, c$ and input [1], no later field is required and the struct ends after
      // a.
      const ResolvedField* required = &s.fields[i];
      if (required->is_binary_extension()) {
        required = nullptr;
        for (std::size_t later = i + 1; later < s.fields.size() && required == nullptr; ++later) {
          if (!s.fields[later].is_binary_extension()) required = &s.fields[later];
        }
        if (required == nullptr) return {};
      }
      return fail(encode_error("early end to input array specifying the fields of struct " + primed(s.name()) +
                               "; require input for field " + primed(required->name)));
    }
    return {};
  }

  Bytes& out_;
  MemberLookup members_;
};

}  // namespace

Result<void, ABIError> ABI::encode_variant_(bool /*allow_extensions*/, Bytes& out, TypeName type,
                                            const json::Value& value) const {
  ResolvedScratch scratch;
  // The resolved type may point into scratch, which lives until this call returns.
  const ResolvedType& resolved = resolve(*this, type, scratch);
  // Room is reserved only in a buffer that has none yet, so a caller's own reservation is kept.
  if (out.vector().capacity() == 0) out.reserve(kFirstReserve);
  return Encoder(out).value(resolved, value, 1);
}

Result<void, ABIError> ABI::encode_struct(bool /*allow_extensions*/, Bytes& out, const Struct& s,
                                          const json::Value& value) const {
  // The form resolves s against this ABI and must outlive the encoder that reads it.
  const coder::StructForm form(*this, s);
  return Encoder(out).structure(form.get(), value, 1);
}

}  // namespace pelk::abi
