// The decoder: the binary form of an ABI type into a JSON-like value.

#include <algorithm>
#include <limits>
#include <string>

#include "coder.hpp"
#include "pelk/abi/serializer.hpp"
#include "pelk/diag.hpp"
#include "pelk/json/writer.hpp"
#include "pelk/types/antelopevalue.hpp"

namespace pelk::abi {
namespace {

using Kind = ResolvedType::Kind;

// Room made for an array before its elements arrive, so that a large count
// in damaged data allocates nothing by itself.
constexpr std::size_t kMaxReserve = 1024;

constexpr std::string_view kItemCount = "item_count (as varuint32)";
constexpr std::string_view kVariantTag = "variant tag (as varuint32)";
constexpr std::string_view kOptionalDiscriminant = "optional discriminant";

ABIError decode_error(std::string message) { return ABIError::decode_error(std::move(message)); }

ABIError unknown_type(TypeName rtype) { return decode_error("do not know how to deserialize type: " + rtype.to_string()); }

ABIError over_max_count(std::uint64_t n) {
  return ABIError::integrity_error("deserializing array with size over max allowed size: " + std::to_string(n) +
                                   " > " + std::to_string(kMaxDecodeCount));
}

ABIError too_deep(std::string_view type) {
  return decode_error("nesting deeper than " + std::to_string(kMaxCoderDepth) + " levels at type `" +
                      std::string(type) + "`");
}

void debug_message(std::string message) {
  diag::emit(diag::Level::Debug, coder::kTarget, {diag::Field{"message", std::move(message)}});
}

bool debug_enabled() { return diag::enabled(diag::Level::Debug, coder::kTarget); }

void emit_array_start(std::size_t n, TypeName ftype) {
  if (debug_enabled()) {
    debug_message("reading array of " + std::to_string(n) + " elements of type \"" + ftype.to_string() + "\"");
  }
}

json::Array reserved_array(std::size_t n) {
  json::Array items;
  items.reserve(std::min(n, kMaxReserve));
  return items;
}

}  // namespace

class ABI::Decoder {
 public:
  explicit Decoder(ByteStream& stream) : stream_(stream), input_size_(stream.remaining()) {
    const std::size_t most = std::numeric_limits<std::size_t>::max();
    values_left_ = input_size_ > (most - kDecodeValueAllowance) / kDecodeValuesPerByte
                       ? most
                       : kDecodeValueAllowance + kDecodeValuesPerByte * input_size_;
    budget_ = values_left_;
  }

  // `depth` counts the levels of nested values, the outermost being 1.
  Result<json::Value, ABIError> value(const ResolvedType& type, std::size_t depth) {
    if (depth > kMaxCoderDepth) return fail(too_deep(type.rtype.text()));
    PELK_TRY_VOID(take_value());
    switch (type.kind) {
      case Kind::Builtin: return read_value(stream_, type.builtin, "single `AntelopeValue`");
      case Kind::BuiltinArray: return builtin_array(type);
      case Kind::BuiltinOptional: {
        PELK_TRY(const bool present, read_presence());
        if (!present) return json::Value();
        return read_value(stream_, type.builtin, "optional value");
      }
      case Kind::Array: {
        PELK_TRY(const std::size_t n, decode_usize(stream_, kItemCount));
        emit_array_start(n, type.ftype);
        return elements(*type.element, n, depth);
      }
      case Kind::Optional: {
        PELK_TRY(const bool present, read_presence());
        if (!present) return json::Value();
        return value(*type.element, depth + 1);
      }
      case Kind::SizedArray: return sized_array(type, depth);
      case Kind::Variant: return variant(type, depth);
      case Kind::Struct: return structure(*type.struct_, depth);
      case Kind::Unknown: break;
    }
    return fail(unknown_type(type.rtype));
  }

  // The base's members (its own base first), then the own fields. The end
  // of the data is looked for before each own field: from there on, only
  // extension fields may follow, and they are left out.
  Result<json::Value, ABIError> structure(const ResolvedStruct& s, std::size_t depth) {
    if (depth > kMaxCoderDepth) return fail(too_deep(s.name()));
    const std::string& base_name = s.definition->base;
    if (debug_enabled()) {
      debug_message("reading struct with name \"" + std::string(s.name()) + "\" and base \"" + base_name + "\"");
    }
    json::Object object;
    if (!base_name.empty()) {
      // Only a definition from outside the ABI can name a missing base.
      if (s.base == nullptr) return fail(unknown_type(TypeName(base_name)));
      PELK_TRY_VOID(take_value());
      PELK_TRY(json::Value base, structure(*s.base, depth + 1));
      if (debug_enabled()) debug_message("base " + json::to_debug_string(coder::redacted(*s.base, base)));
      object = std::move(*base.as_object());
    }
    if (debug_enabled()) debug_message("reading " + std::to_string(s.fields.size()) + " fields");
    object.reserve(object.size() + s.fields.size());
    bool extension_seen = false;
    for (const ResolvedField& field : s.fields) {
      extension_seen = extension_seen || field.is_binary_extension();
      if (stream_.remaining() == 0) {
        if (field.is_binary_extension()) continue;
        return fail(end_of_data(s, field, extension_seen));
      }
      PELK_TRY(json::Value v, value(*field.resolved, depth + 1));
      if (debug_enabled()) {
        debug_message("decoded field '" + std::string(field.name) + "' with type `" + field.type.to_string() +
                      "`: " + json::to_string(coder::redacted(*field.resolved, v)));
      }
      object.insert(std::string(field.name), std::move(v));
    }
    json::Value result(std::move(object));
    if (debug_enabled()) {
      debug_message("fully decoded `" + std::string(s.name()) +
                    "` struct: " + json::to_debug_pretty_string(coder::redacted(s, result)));
    }
    return result;
  }

 private:
  // Counts one value against the budget of this decoding.
  Result<void, ABIError> take_value() {
    if (values_left_ == 0) {
      return fail(decode_error("more than " + std::to_string(budget_) + " values in " + std::to_string(input_size_) +
                               " bytes of input"));
    }
    --values_left_;
    return {};
  }

  Result<bool, ABIError> read_presence() {
    auto byte = stream_.read_byte();
    if (!byte) {
      return fail(ABIError::deserialize_error(std::string(kOptionalDiscriminant), SerializeError(byte.error())));
    }
    if (*byte > 1) return fail(ABIError::deserialize_error(std::string(kOptionalDiscriminant), SerializeError::invalid_bool()));
    return *byte == 1;
  }

  Result<json::Value, ABIError> builtin_array(const ResolvedType& type) {
    PELK_TRY(const std::size_t n, decode_usize(stream_, kItemCount));
    emit_array_start(n, type.ftype);
    json::Array items = reserved_array(n);
    for (std::size_t i = 0; i < n; ++i) {
      PELK_TRY_VOID(take_value());
      PELK_TRY(json::Value item, read_value(stream_, type.builtin, "array item"));
      items.push_back(std::move(item));
    }
    return items;
  }

  Result<json::Value, ABIError> elements(const ResolvedType& element, std::size_t n, std::size_t depth) {
    json::Array items = reserved_array(n);
    for (std::size_t i = 0; i < n; ++i) {
      PELK_TRY(json::Value item, value(element, depth + 1));
      items.push_back(std::move(item));
    }
    return items;
  }

  // N elements without a count, as the encoder writes them; N is held to
  // the limit of a count read from the data.
  Result<json::Value, ABIError> sized_array(const ResolvedType& type, std::size_t depth) {
    if (!type.rtype.text().ends_with(']')) return fail(unknown_type(type.rtype));
    if (type.size >= kMaxDecodeCount) return fail(over_max_count(type.size));
    emit_array_start(type.size, type.ftype);
    return elements(*type.element, type.size, depth);
  }

  Result<json::Value, ABIError> variant(const ResolvedType& type, std::size_t depth) {
    PELK_TRY(const std::size_t tag, decode_usize(stream_, kVariantTag));
    const auto& alternatives = type.variant->alternatives;
    if (tag >= alternatives.size()) {
      return fail(decode_error("deserialized invalid tag " + std::to_string(tag) + " for variant " +
                               type.rtype.to_string()));
    }
    const ResolvedAlternative& chosen = alternatives[tag];
    PELK_TRY(json::Value v, value(*chosen.resolved, depth + 1));
    json::Array pair;
    pair.reserve(2);
    pair.emplace_back(chosen.type.text());
    pair.push_back(std::move(v));
    return pair;
  }

  static ABIError end_of_data(const ResolvedStruct& s, const ResolvedField& field, bool extension_seen) {
    if (extension_seen) {
      return decode_error("encountered field '" + std::string(field.name) +
                          "' without binary extension designation while processing struct '" +
                          std::string(s.name()) + "'");
    }
    return decode_error("stream ended unexpectedly; unable to unpack field '" + std::string(field.name) +
                        "' of struct '" + std::string(s.name()) + "'");
  }

  ByteStream& stream_;
  std::size_t input_size_;
  std::size_t budget_;
  std::size_t values_left_;
};

Result<json::Value, ABIError> read_value(ByteStream& stream, AntelopeType type, std::string_view what) {
  auto value = AntelopeValue::from_bin(type, stream);
  if (!value) return fail(ABIError::deserialize_error(std::string(what), std::move(value).error()));
  return value->to_variant();
}

Result<std::size_t, ABIError> decode_usize(ByteStream& stream, std::string_view what) {
  auto n = stream.read_var_u32();
  if (!n) return fail(ABIError::deserialize_error(std::string(what), SerializeError(n.error())));
  if (*n >= kMaxDecodeCount) return fail(over_max_count(*n));
  return std::size_t{*n};
}

Result<json::Value, ABIError> ABI::decode_variant_(ByteStream& stream, TypeName type) const {
  ResolvedScratch scratch;
  return Decoder(stream).value(resolve(type, scratch), 1);
}

Result<json::Value, ABIError> ABI::decode_struct(ByteStream& stream, const Struct& s) const {
  const coder::StructForm form(*this, s);
  return Decoder(stream).structure(form.get(), 1);
}

}  // namespace pelk::abi
