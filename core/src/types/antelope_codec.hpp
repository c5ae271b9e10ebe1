#pragma once
// What differs between the built-in types: how each payload type is read and
// written. The tagged value's conversions (antelopevalue.cpp) are one
// generic body each over `visit`; they find everything type-specific here.
//
// Codec<P>, for a payload type P, gives
//   from_text(text)     the reading of the text form, and either
//   kJsonString         for a JSON form that is a string of that text: how
//                       the string is read (JsonString), or
//   from_json(type, v)  the reading of the JSON form; `type` is the type
//                       asked for, which the messages name.
// A reading returns a P, a reader's Result<P, E> whose error wrap_error
// turns into an InvalidValue, or a Result<AntelopeValue, InvalidValue> when
// it goes back through the tagged value's own conversions (and their spans).
// Only where P's own forms are not the type's does the codec also give
//   to_bin(p, out), from_bin(stream)   else p.to_bin(out), P::from_bin(stream)
//   to_json(p)                         else P's serialized form, a scalar
// CodecOf<type> is the codec of a built-in type: its payload's, but for the
// varints, which share their payloads with int32 and uint32.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "pelk/json/reader.hpp"
#include "pelk/json/writer.hpp"
#include "pelk/types/antelopevalue.hpp"

namespace pelk::codec {

// ---- errors --------------------------------------------------------------------

// The readers' errors as the errors of the text and JSON readings, and of the
// binary reading.
inline InvalidValue wrap_error(InvalidValue e) { return e; }
inline InvalidValue wrap_error(ConversionError e) { return InvalidValue::conversion(std::move(e)); }
inline InvalidValue wrap_error(InvalidName e) { return InvalidValue::invalid_name(std::move(e)); }
inline InvalidValue wrap_error(InvalidSymbol e) { return InvalidValue::invalid_symbol(std::move(e)); }
inline InvalidValue wrap_error(HexError e) { return InvalidValue::from_hex(e); }
inline InvalidValue wrap_error(InvalidCryptoData e) { return InvalidValue::crypto_data(std::move(e)); }
inline InvalidValue wrap_error(DateTimeParseError e) { return InvalidValue::date_time_parse(e); }
inline SerializeError wrap_error(SerializeError e) { return e; }
inline SerializeError wrap_error(StreamError e) { return SerializeError(e); }

// How the JSON string of a type whose JSON form is its text is read.
enum class JsonString : std::uint8_t {
  // By the codec's from_text, in the caller's span.
  AsText,
  // By the tagged value's from_str, in a span of its own: the types with a
  // text grammar of their own.
  ThroughFromStr,
};

// ---- booleans and numbers -------------------------------------------------------

template <class P>
struct Codec;

template <>
struct Codec<bool> {
  static Result<bool, InvalidValue> from_text(std::string_view text) {
    if (text == "true") return true;
    if (text == "false") return false;
    return fail(InvalidValue::invalid_bool(ParseBoolError()));
  }
  static Result<bool, InvalidValue> from_json(AntelopeType type, const json::Value& v) {
    if (const bool* b = v.as_bool()) return *b;
    return fail(InvalidValue::incompatible_variant_types(type, v));
  }
  static void to_bin(bool value, Bytes& out) { out.push_back(value ? 1 : 0); }
  static Result<bool, SerializeError> from_bin(ByteStream& stream) {
    PELK_TRY(const std::uint8_t byte, stream.read_byte());
    if (byte > 1) return fail(SerializeError::invalid_bool());
    return byte == 1;
  }
};

template <FixedInt I>
struct Codec<I> {
  static auto from_text(std::string_view text) { return str_to_int<I>(text); }
  static auto from_json(AntelopeType, const json::Value& v) {
    if constexpr (SignedFixedInt<I>) {
      return variant_to_int<I>(v);
    } else {
      return variant_to_uint<I>(v);
    }
  }
  static void to_bin(I value, Bytes& out) { out.append_le(value); }
  static auto from_bin(ByteStream& stream) { return stream.read_le<I>(); }
  // JSON numbers stop at 64 bits: the wider integers are decimal strings.
  static json::Value to_json(I value)
    requires(sizeof(I) == 16)
  {
    return to_decimal(value);
  }
};

// varint32 and varuint32: as int32 and uint32 but in binary, where they are a
// varuint32 (zigzag first for the signed one: 0, -1, 1, -2 become 0, 1, 2, 3).
template <class I>
struct VarIntCodec : Codec<I> {
  static void to_bin(I value, Bytes& out) {
    if constexpr (std::is_signed_v<I>) {
      out.write_var_u32((static_cast<std::uint32_t>(value) << 1) ^ static_cast<std::uint32_t>(value >> 31));
    } else {
      out.write_var_u32(value);
    }
  }
  static Result<I, StreamError> from_bin(ByteStream& stream) {
    PELK_TRY(const std::uint32_t u, stream.read_var_u32());
    if constexpr (std::is_signed_v<I>) {
      return static_cast<I>((u >> 1) ^ (0u - (u & 1)));
    } else {
      return u;
    }
  }
};

// A float's JSON form is its serialized one: widened to double, and null when
// not finite.
template <std::floating_point F>
struct Codec<F> {
  static Result<F, InvalidValue> from_text(std::string_view text) {
    PELK_TRY(const F parsed, parse_float<F>(text), [&](ParseFloatError e) {
      return InvalidValue::conversion(ConversionError::invalid_float(std::string(text), std::move(e)));
    });
    return parsed;
  }
  static auto from_json(AntelopeType, const json::Value& v) { return variant_to_float<F>(v); }
  static void to_bin(F value, Bytes& out) { out.append_le(value); }
  static auto from_bin(ByteStream& stream) { return stream.read_le<F>(); }
};

template <>
struct Codec<Float128> {
  // Only raw bytes, so no text converts into it; its one input is a JSON
  // string of 32 hex digits.
  static Result<Float128, ConversionError> from_text(std::string_view text) {
    return fail(ConversionError::incompatible_variant_types("f128", json::Value(text)));
  }
  static auto from_json(AntelopeType, const json::Value& v) { return Float128::from_variant(v); }
};

// ---- texts, whose JSON form is a string of the text ----------------------------------

template <>
struct Codec<Bytes> {
  static constexpr JsonString kJsonString = JsonString::AsText;
  static auto from_text(std::string_view text) { return Bytes::from_hex(text); }
};

template <>
struct Codec<std::string> {
  static constexpr JsonString kJsonString = JsonString::AsText;
  static std::string from_text(std::string_view text) { return std::string(text); }
  static void to_bin(const std::string& text, Bytes& out) { pelk::to_bin(std::string_view(text), out); }
  static auto from_bin(ByteStream& stream) { return string_from_bin(stream); }
};

template <std::size_t N>
struct Codec<Checksum<N>> {
  static constexpr JsonString kJsonString = JsonString::AsText;
  static auto from_text(std::string_view text) { return Checksum<N>::from_hex(text); }
};

// ---- types with a parser of their own ---------------------------------------------

template <class P, class... Ps>
concept OneOf = (std::same_as<P, Ps> || ...);

// A payload read from text by its own parser.
template <class P, JsonString kHow>
struct ParsedText {
  static constexpr JsonString kJsonString = kHow;
  static auto from_text(std::string_view text) { return P::from_str(text); }
};

template <class P>
  requires OneOf<P, TimePoint, TimePointSec, BlockTimestamp>
struct Codec<P> : ParsedText<P, JsonString::AsText> {};

template <class P>
  requires OneOf<P, Name, SymbolCode, Symbol>
struct Codec<P> : ParsedText<P, JsonString::ThroughFromStr> {};

template <class K>
struct Codec<CryptoData<K>> : ParsedText<CryptoData<K>, JsonString::ThroughFromStr> {
  // A private key has no serialized form, so that no writer prints one by
  // accident; the tagged value's JSON form is the one place that does.
  static json::Value to_json(const CryptoData<K>& key)
    requires std::is_same_v<K, PrivateKeyType>
  {
    return key.to_string();
  }
};

// The asset's error keeps the text it was given.
template <>
struct Codec<Asset> {
  static constexpr JsonString kJsonString = JsonString::ThroughFromStr;
  static Result<Asset, InvalidValue> from_text(std::string_view text) {
    PELK_TRY(const Asset asset, Asset::from_str(text),
             [&](InvalidAsset e) { return InvalidValue::invalid_asset(std::string(text), std::move(e)); });
    return asset;
  }
};

template <>
struct Codec<ExtendedAsset> {
  // The text is one JSON document, read then as the JSON form.
  static Result<AntelopeValue, InvalidValue> from_text(std::string_view text) {
    PELK_TRY(const json::Value document, json::parse(text), InvalidValue::json_parse);
    return AntelopeValue::from_variant(AntelopeType::ExtendedAsset, document);
  }

  static Result<ExtendedAsset, InvalidValue> from_json(AntelopeType type, const json::Value& v) {
    if (!v.is_object()) return fail(InvalidValue::incompatible_variant_types(type, v));

    PELK_TRY(const std::string_view quantity_text, variant_to_str(v.member_or_null("quantity")),
             InvalidValue::conversion);
    PELK_TRY(const Asset quantity, Codec<Asset>::from_text(quantity_text));

    // A contract that is not a string is reported against the whole object.
    const auto contract_text = v.member_or_null("contract").as_string();
    if (!contract_text) return fail(InvalidValue::incompatible_variant_types(type, v));
    PELK_TRY(const Name contract, Name::from_str(*contract_text), InvalidValue::invalid_name);

    return ExtendedAsset{quantity, contract};
  }

  // Its serialized form is an object, which the scalar writer of the other
  // types does not build.
  static json::Value to_json(const ExtendedAsset& value) { return json::to_value(value); }
};

// ---- the codec of each built-in type --------------------------------------------

template <AntelopeType A>
struct CodecFor {
  using type = Codec<AntelopePayload<A>>;
};
template <>
struct CodecFor<AntelopeType::VarInt32> {
  using type = VarIntCodec<std::int32_t>;
};
template <>
struct CodecFor<AntelopeType::VarUint32> {
  using type = VarIntCodec<std::uint32_t>;
};

template <AntelopeType A>
using CodecOf = typename CodecFor<A>::type;

}  // namespace pelk::codec
