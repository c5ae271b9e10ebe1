// The decoder: the binary form of an ABI type into a JSON-like value.

#include "decoder.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "coder.hpp"
#include "quote.hpp"
#include "pelk/abi/serializer.hpp"
#include "resolved.hpp"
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

// The wrap of a failed binary read of what: a DeserializeError caused by the
// read's error (a SerializeError, or a StreamError that becomes one).
auto deserialize_error_of(std::string_view what) {
  return [what](auto source) {
    return ABIError::deserialize_error(std::string(what), SerializeError(std::move(source)));
  };
}

ABIError unknown_type(TypeName rtype) {
  return decode_error("do not know how to deserialize type: " + shown_text(rtype.text()));
}

ABIError over_max_count(std::uint64_t n) {
  return ABIError::integrity_error("deserializing array with size over max allowed size: " + std::to_string(n) +
                                   " > " + std::to_string(kMaxDecodeCount));
}

ABIError too_deep(std::string_view type) {
  return decode_error("nesting deeper than " + std::to_string(kMaxCoderDepth) + " levels at type " + ticked(type));
}

void debug_message(std::string message) {
  diag::emit(diag::Level::Debug, coder::kTarget, {diag::Field{"message", std::move(message)}});
}

bool debug_enabled() { return diag::enabled(diag::Level::Debug, coder::kTarget); }

void emit_array_start(std::size_t n, TypeName ftype) {
  if (debug_enabled()) {
    debug_message("reading array of " + std::to_string(n) + " elements of type " + double_quoted(ftype.text()));
  }
}

// read_value, into the place the value goes.
Result<void, ABIError> read_value_into(ByteStream& stream, AntelopeType type, std::string_view what,
                                       json::Value& out) {
  // Bound to the value in the result: a copy would cost a move of it.
  PELK_TRY(AntelopeValue&& read, AntelopeValue::from_bin(type, stream), deserialize_error_of(what));
  out = std::move(read).to_variant();
  return {};
}

json::Array reserved_array(std::size_t n) {
  json::Array items;
  items.reserve(std::min(n, kMaxReserve));
  return items;
}

// The positions of the member names of a struct's object as it is decoded
// (all of them field names, which the ABI holds): by a scan while there are
// few, by an index once there are many, so that a large struct costs its size
// and not its size squared. Shared by the levels of a struct and its bases.
class MemberPositions {
 public:
  std::optional<std::size_t> find(std::string_view name) const {
    if (count_ > kScanned) {
      const std::uint32_t* position = index_.find(name);
      return position != nullptr ? std::optional<std::size_t>(*position) : std::nullopt;
    }
    for (std::size_t i = 0; i < count_; ++i) {
      if (few_[i] == name) return i;
    }
    return std::nullopt;
  }

  // Adds a name that find did not know, at the next position.
  void add(std::string_view name) {
    if (count_ < kScanned) {
      few_[count_++] = name;
      return;
    }
    if (count_ == kScanned) {
      for (std::size_t i = 0; i < kScanned; ++i) index_.insert_or_assign(few_[i], static_cast<std::uint32_t>(i));
    }
    index_.insert_or_assign(name, static_cast<std::uint32_t>(count_++));
  }

 private:
  static constexpr std::size_t kScanned = 16;
  std::array<std::string_view, kScanned> few_;
  std::size_t count_ = 0;
  LookupMap<std::string_view, std::uint32_t> index_;
};

// Decodes into the place the value goes (an array slot, an object member),
// so that a value is built once and not moved up through every level.
class Decoder {
 public:
  explicit Decoder(ByteStream& stream) : stream_(stream), start_(stream.position()) {}

  // `depth` counts the levels of nested values, the outermost being 1.
  Result<void, ABIError> value(const ResolvedType& type, json::Value& out, std::size_t depth) {
    if (depth > kMaxCoderDepth) return fail(too_deep(type.rtype.text()));
    if (!take_value()) return fail(over_budget());
    switch (type.kind) {
      case Kind::Builtin: return read_into(type.builtin, "single `AntelopeValue`", out);
      case Kind::BuiltinArray: return builtin_array(type, out);
      case Kind::BuiltinOptional: {
        PELK_TRY(const bool present, read_presence());
        if (!present) return {};
        return read_into(type.builtin, "optional value", out);
      }
      case Kind::Array: {
        PELK_TRY(const std::size_t n, decode_usize(stream_, kItemCount));
        emit_array_start(n, type.ftype);
        return elements(*type.element, n, out, depth);
      }
      case Kind::Optional: {
        PELK_TRY(const bool present, read_presence());
        if (!present) return {};
        return value(*type.element, out, depth + 1);
      }
      case Kind::SizedArray: return sized_array(type, out, depth);
      case Kind::Variant: return variant(type, out, depth);
      case Kind::Struct: return structure(*type.struct_, out, depth);
      case Kind::Unknown: break;
    }
    return fail(unknown_type(type.rtype));
  }

  // The base's members (its own base first), then the own fields. The end
  // of the data is looked for before each own field: from there on, only
  // extension fields may follow, and they are left out.
  Result<void, ABIError> structure(const ResolvedStruct& s, json::Value& out, std::size_t depth) {
    out = json::Object();
    MemberPositions positions;
    return levels(s, out, depth, positions);
  }

 private:
  // The struct's members into `out`, an object that its derived structs
  // share, after those of its bases.
  Result<void, ABIError> levels(const ResolvedStruct& s, json::Value& out, std::size_t depth,
                                MemberPositions& positions) {
    if (depth > kMaxCoderDepth) return fail(too_deep(s.name()));
    const bool debug = debug_enabled();
    const std::string& base_name = s.definition->base;
    if (debug) {
      debug_message("reading struct with name " + double_quoted(s.name()) + " and base " + double_quoted(base_name));
    }
    if (!base_name.empty()) {
      // Only a definition from outside the ABI can name a missing base.
      if (s.base == nullptr) return fail(unknown_type(TypeName(base_name)));
      if (!take_value()) return fail(over_budget());
      PELK_TRY_VOID(levels(*s.base, out, depth + 1, positions));
      if (debug) debug_message("base " + json::to_debug_string(coder::redacted(*s.base, out)));
    }
    if (debug) debug_message("reading " + std::to_string(s.fields.size()) + " fields");
    json::Object& object = *out.as_object();
    object.reserve(object.size() + s.fields.size());
    bool extension_seen = false;
    for (const ResolvedField& field : s.fields) {
      extension_seen = extension_seen || field.is_binary_extension();
      if (stream_.remaining() == 0) {
        if (field.is_binary_extension()) continue;
        return fail(end_of_data(s, field, extension_seen));
      }
      // A name met again (in the struct or its bases) keeps its place and
      // takes the new value.
      json::Value* slot = nullptr;
      if (const auto position = positions.find(field.name)) {
        slot = &(object.begin() + static_cast<std::ptrdiff_t>(*position))->value;
        *slot = json::Value();
      } else {
        positions.add(field.name);
        object.push_back(std::string(field.name), json::Value());
        slot = &std::prev(object.end())->value;
      }
      PELK_TRY_VOID(value(*field.resolved, *slot, depth + 1));
      if (debug) {
        debug_message("decoded field " + primed(field.name) + " with type " + ticked(field.type.text()) + ": " +
                      json::to_string(coder::redacted(*field.resolved, *slot)));
      }
    }
    if (debug) {
      debug_message("fully decoded " + ticked(s.name()) +
                    " struct: " + json::to_debug_pretty_string(coder::redacted(s, out)));
    }
    return {};
  }

  // Counts one value against the bytes read so far; false when that makes
  // more values than they allow. Bytes not yet read allow nothing, so that
  // padding cannot buy room for values that need no bytes.
  bool take_value() {
    if (values_made_ >= value_limit(consumed())) return false;
    ++values_made_;
    return true;
  }

  std::size_t consumed() const { return stream_.position() - start_; }
  static std::size_t value_limit(std::size_t consumed) {
    return kDecodeValueAllowance + kDecodeValuesPerByte * consumed;
  }

  ABIError over_budget() const {
    return decode_error("more than " + std::to_string(value_limit(consumed())) + " values from " +
                        std::to_string(consumed()) + " bytes of input");
  }

  Result<void, ABIError> read_into(AntelopeType type, std::string_view what, json::Value& out) {
    return read_value_into(stream_, type, what, out);
  }

  Result<bool, ABIError> read_presence() {
    PELK_TRY(const std::uint8_t byte, stream_.read_byte(), deserialize_error_of(kOptionalDiscriminant));
    if (byte > 1) {
      return fail(ABIError::deserialize_error(std::string(kOptionalDiscriminant), SerializeError::invalid_bool()));
    }
    return byte == 1;
  }

  Result<void, ABIError> builtin_array(const ResolvedType& type, json::Value& out) {
    PELK_TRY(const std::size_t n, decode_usize(stream_, kItemCount));
    emit_array_start(n, type.ftype);
    out = reserved_array(n);
    json::Array& items = *out.as_array();
    for (std::size_t i = 0; i < n; ++i) {
      if (!take_value()) return fail(over_budget());
      PELK_TRY_VOID(read_into(type.builtin, "array item", items.emplace_back()));
    }
    return {};
  }

  Result<void, ABIError> elements(const ResolvedType& element, std::size_t n, json::Value& out, std::size_t depth) {
    out = reserved_array(n);
    json::Array& items = *out.as_array();
    for (std::size_t i = 0; i < n; ++i) {
      PELK_TRY_VOID(value(element, items.emplace_back(), depth + 1));
    }
    return {};
  }

  // N elements without a count, as the encoder writes them; N is held to
  // the limit of a count read from the data.
  Result<void, ABIError> sized_array(const ResolvedType& type, json::Value& out, std::size_t depth) {
    if (!coder::is_codable_sized_array(type)) return fail(unknown_type(type.rtype));
    if (type.size >= kMaxDecodeCount) return fail(over_max_count(type.size));
    emit_array_start(type.size, type.ftype);
    return elements(*type.element, type.size, out, depth);
  }

  Result<void, ABIError> variant(const ResolvedType& type, json::Value& out, std::size_t depth) {
    PELK_TRY(const std::size_t tag, decode_usize(stream_, kVariantTag));
    const auto& alternatives = type.variant->alternatives;
    if (tag >= alternatives.size()) {
      return fail(decode_error("deserialized invalid tag " + std::to_string(tag) + " for variant " +
                               shown_text(type.rtype.text())));
    }
    const ResolvedAlternative& chosen = alternatives[tag];
    json::Array pair;
    pair.reserve(2);
    pair.emplace_back(chosen.type.text());
    out = std::move(pair);
    return value(*chosen.resolved, out.as_array()->emplace_back(), depth + 1);
  }

  static ABIError end_of_data(const ResolvedStruct& s, const ResolvedField& field, bool extension_seen) {
    if (extension_seen) {
      return decode_error("encountered field " + primed(field.name) +
                          " without binary extension designation while processing struct " + primed(s.name()));
    }
    return decode_error("stream ended unexpectedly; unable to unpack field " + primed(field.name) + " of struct " +
                        primed(s.name()));
  }

  ByteStream& stream_;
  std::size_t start_;
  std::size_t values_made_ = 0;
};

}  // namespace

Result<json::Value, ABIError> read_value(ByteStream& stream, AntelopeType type, std::string_view what) {
  json::Value out;
  PELK_TRY_VOID(read_value_into(stream, type, what, out));
  return out;
}

Result<std::size_t, ABIError> decode_usize(ByteStream& stream, std::string_view what) {
  PELK_TRY(const std::uint32_t n, stream.read_var_u32(), deserialize_error_of(what));
  if (n >= kMaxDecodeCount) return fail(over_max_count(n));
  return std::size_t{n};
}

Result<json::Value, ABIError> ABI::decode_variant_(ByteStream& stream, TypeName type) const {
  ResolvedScratch scratch;
  json::Value out;
  PELK_TRY_VOID(Decoder(stream).value(resolve(*this, type, scratch), out, 1));
  return out;
}

Result<json::Value, ABIError> ABI::decode_struct(ByteStream& stream, const Struct& s) const {
  const coder::StructForm form(*this, s);
  json::Value out;
  PELK_TRY_VOID(Decoder(stream).structure(form.get(), out, 1));
  return out;
}

}  // namespace pelk::abi
