#include "pelk/types/antelopevalue.hpp"

#include <array>
#include <cstring>

#include "pelk/diag.hpp"
#include "pelk/json/reader.hpp"
#include "pelk/json/writer.hpp"
#include "pelk/secret.hpp"
#include "pelk/text.hpp"

namespace pelk {
namespace {

using T = AntelopeType;
template <AntelopeType type>
using P = AntelopePayload<type>;

constexpr std::string_view kTarget = "pelk::types::antelopevalue";

// ---- errors -----------------------------------------------------------------

InvalidValue wrap_error(ConversionError e) { return InvalidValue::conversion(std::move(e)); }
InvalidValue wrap_error(InvalidName e) { return InvalidValue::invalid_name(std::move(e)); }
InvalidValue wrap_error(InvalidSymbol e) { return InvalidValue::invalid_symbol(std::move(e)); }
InvalidValue wrap_error(HexError e) { return InvalidValue::from_hex(e); }
InvalidValue wrap_error(InvalidCryptoData e) { return InvalidValue::crypto_data(std::move(e)); }
InvalidValue wrap_error(DateTimeParseError e) { return InvalidValue::date_time_parse(e); }
SerializeError wrap_error(StreamError e) { return SerializeError(e); }
SerializeError wrap_error(SerializeError e) { return e; }

// The value of the given type made from a reader's result, or the reader's
// error wrapped for this module.
template <AntelopeType type, class E>
auto lift(Result<P<type>, E>&& read) -> Result<AntelopeValue, decltype(wrap_error(std::declval<E>()))> {
  if (!read) return fail(wrap_error(std::move(read).error()));
  return AntelopeValue::make<type>(std::move(read).value());
}

// ---- diagnostics --------------------------------------------------------------

diag::Field type_field(AntelopeType type) { return {"typename", std::string(debug_name(type))}; }

// The input as a field: never for a private key, and for other types with
// any text that may hold one redacted (a key given in the wrong place).
diag::Field input_field(AntelopeType type, std::string_view repr) {
  if (type == T::PrivateKey) return diag::secret("repr");
  return {"repr", shown_text(repr)};
}
diag::Field input_field(AntelopeType type, const json::Value& v) {
  if (type == T::PrivateKey) return diag::secret("v");
  return {"v", json::to_debug_string(shown_value(v))};
}

// ---- text -------------------------------------------------------------------

Result<AntelopeValue, InvalidValue> bool_from_str(std::string_view text) {
  if (text == "true") return AntelopeValue::make<T::Bool>(true);
  if (text == "false") return AntelopeValue::make<T::Bool>(false);
  return fail(InvalidValue::invalid_bool(ParseBoolError()));
}

template <AntelopeType type>
Result<AntelopeValue, InvalidValue> int_from_str(std::string_view text) {
  return lift<type>(str_to_int<P<type>>(text));
}

template <AntelopeType type>
Result<AntelopeValue, InvalidValue> float_from_str(std::string_view text) {
  auto parsed = parse_float<P<type>>(text);
  if (!parsed) return fail(InvalidValue::conversion(ConversionError::invalid_float(std::string(text), parsed.error())));
  return AntelopeValue::make<type>(*parsed);
}

// float128 holds raw bytes only, so no text converts into it; its one input
// is a JSON string of 32 hex digits, through from_variant.
Result<AntelopeValue, InvalidValue> float128_from_str(std::string_view text) {
  return fail(InvalidValue::conversion(ConversionError::incompatible_variant_types("f128", json::Value(text))));
}

Result<AntelopeValue, InvalidValue> asset_from_str(std::string_view text) {
  auto asset = Asset::from_str(text);
  if (!asset) return fail(InvalidValue::invalid_asset(std::string(text), std::move(asset).error()));
  return AntelopeValue::make<T::Asset>(*asset);
}

Result<AntelopeValue, InvalidValue> extended_asset_from_str(std::string_view text);

// The readings of text, without a span: from_str and, for the types whose
// JSON string is read directly, from_variant.
Result<AntelopeValue, InvalidValue> parse_text(AntelopeType type, std::string_view text) {
  switch (type) {
    case T::Bool: return bool_from_str(text);
    case T::Int8: return int_from_str<T::Int8>(text);
    case T::Int16: return int_from_str<T::Int16>(text);
    case T::Int32: return int_from_str<T::Int32>(text);
    case T::Int64: return int_from_str<T::Int64>(text);
    case T::Int128: return int_from_str<T::Int128>(text);
    case T::Uint8: return int_from_str<T::Uint8>(text);
    case T::Uint16: return int_from_str<T::Uint16>(text);
    case T::Uint32: return int_from_str<T::Uint32>(text);
    case T::Uint64: return int_from_str<T::Uint64>(text);
    case T::Uint128: return int_from_str<T::Uint128>(text);
    case T::VarInt32: return int_from_str<T::VarInt32>(text);
    case T::VarUint32: return int_from_str<T::VarUint32>(text);
    case T::Float32: return float_from_str<T::Float32>(text);
    case T::Float64: return float_from_str<T::Float64>(text);
    case T::Float128: return float128_from_str(text);
    case T::Bytes: return lift<T::Bytes>(Bytes::from_hex(text));
    case T::String: return AntelopeValue::make<T::String>(std::string(text));
    case T::TimePoint: return lift<T::TimePoint>(TimePoint::from_str(text));
    case T::TimePointSec: return lift<T::TimePointSec>(TimePointSec::from_str(text));
    case T::BlockTimestamp: return lift<T::BlockTimestamp>(BlockTimestamp::from_str(text));
    case T::Checksum160: return lift<T::Checksum160>(Checksum160::from_hex(text));
    case T::Checksum256: return lift<T::Checksum256>(Checksum256::from_hex(text));
    case T::Checksum512: return lift<T::Checksum512>(Checksum512::from_hex(text));
    case T::PublicKey: return lift<T::PublicKey>(PublicKey::from_str(text));
    case T::PrivateKey: return lift<T::PrivateKey>(PrivateKey::from_str(text));
    case T::Signature: return lift<T::Signature>(Signature::from_str(text));
    case T::Name: return lift<T::Name>(Name::from_str(text));
    case T::SymbolCode: return lift<T::SymbolCode>(SymbolCode::from_str(text));
    case T::Symbol: return lift<T::Symbol>(Symbol::from_str(text));
    case T::Asset: return asset_from_str(text);
    case T::ExtendedAsset: return extended_asset_from_str(text);
  }
  __builtin_unreachable();
}

// ---- JSON-like values -----------------------------------------------------------

Result<AntelopeValue, InvalidValue> incompatible(AntelopeType type, const json::Value& v) {
  return fail(InvalidValue::incompatible_variant_types(type, v));
}

// A JSON string's text read by `read`; any other kind is refused.
template <class Read>
Result<AntelopeValue, InvalidValue> from_json_string(AntelopeType type, const json::Value& v, Read read) {
  const std::string* text = v.as_string();
  if (text == nullptr) return incompatible(type, v);
  return read(type, *text);
}

// A member read as null when it is missing.
const json::Value& member(const json::Object& object, std::string_view key) {
  static const json::Value kMissing;
  const json::Value* found = object.find(key);
  return found != nullptr ? *found : kMissing;
}

Result<AntelopeValue, InvalidValue> extended_asset_from_variant(const json::Value& v) {
  const json::Object* object = v.as_object();
  if (object == nullptr) return incompatible(T::ExtendedAsset, v);

  auto quantity_text = variant_to_str(member(*object, "quantity"));
  if (!quantity_text) return fail(InvalidValue::conversion(std::move(quantity_text).error()));
  auto quantity = Asset::from_str(*quantity_text);
  if (!quantity) return fail(InvalidValue::invalid_asset(std::string(*quantity_text), std::move(quantity).error()));

  // A contract that is not a string is reported against the whole object.
  const std::string* contract_text = member(*object, "contract").as_string();
  if (contract_text == nullptr) return incompatible(T::ExtendedAsset, v);
  auto contract = Name::from_str(*contract_text);
  if (!contract) return fail(InvalidValue::invalid_name(std::move(contract).error()));

  return AntelopeValue::make<T::ExtendedAsset>(ExtendedAsset{*quantity, *contract});
}

Result<AntelopeValue, InvalidValue> extended_asset_from_str(std::string_view text) {
  auto document = json::parse(text);
  if (!document) return fail(InvalidValue::json_parse(std::move(document).error()));
  return AntelopeValue::from_variant(T::ExtendedAsset, *document);
}

json::Value extended_asset_to_variant(const ExtendedAsset& value) {
  json::Object object;
  object.reserve(2);
  object.push_back("quantity", value.quantity.to_string());
  object.push_back("contract", json::Value(value.contract.text().view()));
  return object;
}

// ---- binary -----------------------------------------------------------------

template <class I>
void append_int128(Bytes& out, I value) {
  std::array<std::uint8_t, 16> raw;
  std::memcpy(raw.data(), &value, raw.size());  // the host is little-endian (x86-64)
  out.append(raw);
}

// Zigzag: 0, -1, 1, -2 become 0, 1, 2, 3.
std::uint32_t zigzag(std::int32_t n) {
  return (static_cast<std::uint32_t>(n) << 1) ^ static_cast<std::uint32_t>(n >> 31);
}
std::int32_t unzigzag(std::uint32_t u) { return static_cast<std::int32_t>((u >> 1) ^ (0u - (u & 1))); }

template <AntelopeType type>
Result<AntelopeValue, SerializeError> read_number(ByteStream& stream) {
  using Number = P<type>;
  if constexpr (sizeof(Number) == 16) {
    PELK_TRY(const auto raw, stream.read_bytes(16));
    Number value;
    std::memcpy(&value, raw.data(), 16);
    return AntelopeValue::make<type>(value);
  } else {
    return lift<type>(stream.read_le<Number>());
  }
}

Result<AntelopeValue, SerializeError> bool_from_bin(ByteStream& stream) {
  PELK_TRY(const std::uint8_t byte, stream.read_byte());
  if (byte > 1) return fail(SerializeError::invalid_bool());
  return AntelopeValue::make<T::Bool>(byte == 1);
}

Result<AntelopeValue, SerializeError> var_int32_from_bin(ByteStream& stream) {
  PELK_TRY(const std::uint32_t u, stream.read_var_u32());
  return AntelopeValue::make<T::VarInt32>(unzigzag(u));
}

Result<AntelopeValue, SerializeError> var_uint32_from_bin(ByteStream& stream) {
  PELK_TRY(const std::uint32_t u, stream.read_var_u32());
  return AntelopeValue::make<T::VarUint32>(u);
}

}  // namespace

// ---- InvalidValue -------------------------------------------------------------

InvalidValue InvalidValue::incompatible_variant_types(AntelopeType type, const json::Value& value) {
  InvalidValue e(Kind::IncompatibleVariantTypes, nullptr);
  e.type_ = type;
  e.value_ = std::make_shared<const json::Value>(shown_value(value));
  return e;
}

InvalidValue InvalidValue::invalid_bool(ParseBoolError source) { return {Kind::Bool, make_cause(source)}; }

InvalidValue InvalidValue::conversion(ConversionError source) {
  return {Kind::Conversion, make_cause(std::move(source))};
}

InvalidValue InvalidValue::invalid_name(InvalidName source) { return {Kind::Name, make_cause(std::move(source))}; }

InvalidValue InvalidValue::invalid_symbol(InvalidSymbol source) {
  return {Kind::Symbol, make_cause(std::move(source))};
}

InvalidValue InvalidValue::invalid_asset(std::string repr, InvalidAsset source) {
  InvalidValue e(Kind::Asset, make_cause(std::move(source)));
  e.repr_ = shown_text(repr);
  return e;
}

InvalidValue InvalidValue::from_hex(HexError source) { return {Kind::FromHex, make_cause(source)}; }

InvalidValue InvalidValue::crypto_data(InvalidCryptoData source) {
  return {Kind::CryptoData, make_cause(std::move(source))};
}

InvalidValue InvalidValue::json_parse(json::JsonError source) {
  return {Kind::JsonParse, make_cause(std::move(source))};
}

InvalidValue InvalidValue::date_time_parse(DateTimeParseError source) {
  return {Kind::DateTimeParse, make_cause(source)};
}

std::string InvalidValue::message() const {
  switch (kind_) {
    case Kind::IncompatibleVariantTypes:
      return "cannot convert given variant " + json::to_string(*value_) + " to Antelope type \"" +
             std::string(type_name()) + "\"";
    case Kind::Bool: return "invalid bool";
    case Kind::Conversion: return "invalid conversion";
    case Kind::Name: return "invalid name";
    case Kind::Symbol: return "invalid symbol";
    case Kind::Asset: return "invalid asset";
    case Kind::FromHex: return "invalid hex representation";
    case Kind::CryptoData: return "invalid crypto data";
    case Kind::JsonParse: return "cannot parse JSON string";
    case Kind::DateTimeParse: return "cannot parse date/time";
  }
  return {};
}

std::string InvalidValue::debug_string() const {
  static constexpr std::string_view kNames[] = {"IncompatibleVariantTypes", "Bool",      "Conversion", "Name",
                                                "Symbol",                   "Asset",     "FromHex",    "CryptoData",
                                                "JsonParse",                "DateTimeParse"};
  std::string out(kNames[static_cast<std::size_t>(kind_)]);
  if (kind_ == Kind::IncompatibleVariantTypes) {
    return out + " { typename: " + debug_quote(type_name()) + ", value: " + json::to_debug_string(*value_) + " }";
  }
  out += " { ";
  if (kind_ == Kind::Asset) out += "repr: " + debug_quote(repr_) + ", ";
  out += "source: ";
  switch (kind_) {
    case Kind::Bool: out += "ParseBoolError"; break;
    case Kind::Conversion: out += static_cast<const ConversionError&>(*source_).debug_string(); break;
    case Kind::CryptoData: out += static_cast<const InvalidCryptoData&>(*source_).debug_string(); break;
    default: out += debug_quote(source_->message()); break;
  }
  return out + " }";
}

// ---- AntelopeValue ------------------------------------------------------------

Result<AntelopeValue, InvalidValue> AntelopeValue::from_str(AntelopeType type, std::string_view repr) {
  PELK_SPAN(span, diag::Level::Info, kTarget, "from_str", type_field(type), input_field(type, repr));
  return parse_text(type, repr);
}

Result<AntelopeValue, InvalidValue> AntelopeValue::from_variant(AntelopeType type, const json::Value& v) {
  PELK_SPAN(span, diag::Level::Info, kTarget, "from_variant", type_field(type), input_field(type, v));
  switch (type) {
    case T::Bool:
      if (const bool* b = v.as_bool()) return make<T::Bool>(*b);
      return incompatible(type, v);
    case T::Int8: return lift<T::Int8>(variant_to_int<std::int8_t>(v));
    case T::Int16: return lift<T::Int16>(variant_to_int<std::int16_t>(v));
    case T::Int32: return lift<T::Int32>(variant_to_int<std::int32_t>(v));
    case T::Int64: return lift<T::Int64>(variant_to_int<std::int64_t>(v));
    case T::Int128: return lift<T::Int128>(variant_to_int<Int128>(v));
    case T::Uint8: return lift<T::Uint8>(variant_to_uint<std::uint8_t>(v));
    case T::Uint16: return lift<T::Uint16>(variant_to_uint<std::uint16_t>(v));
    case T::Uint32: return lift<T::Uint32>(variant_to_uint<std::uint32_t>(v));
    case T::Uint64: return lift<T::Uint64>(variant_to_uint<std::uint64_t>(v));
    case T::Uint128: return lift<T::Uint128>(variant_to_uint<Uint128>(v));
    case T::VarInt32: return lift<T::VarInt32>(variant_to_int<std::int32_t>(v));
    case T::VarUint32: return lift<T::VarUint32>(variant_to_uint<std::uint32_t>(v));
    case T::Float32: return lift<T::Float32>(variant_to_float<float>(v));
    case T::Float64: return lift<T::Float64>(variant_to_float<double>(v));
    case T::Float128: return lift<T::Float128>(Float128::from_variant(v));
    case T::ExtendedAsset: return extended_asset_from_variant(v);
    case T::Bytes:
    case T::String:
    case T::TimePoint:
    case T::TimePointSec:
    case T::BlockTimestamp:
    case T::Checksum160:
    case T::Checksum256:
    case T::Checksum512: return from_json_string(type, v, parse_text);
    // The types with a text grammar of their own go through from_str, and
    // its span.
    case T::PublicKey:
    case T::PrivateKey:
    case T::Signature:
    case T::Name:
    case T::SymbolCode:
    case T::Symbol:
    case T::Asset: return from_json_string(type, v, from_str);
  }
  __builtin_unreachable();
}

json::Value AntelopeValue::to_variant() const {
  switch (type()) {
    case T::Bool: return *get_if<T::Bool>();
    case T::Int8: return std::int64_t{*get_if<T::Int8>()};
    case T::Int16: return std::int64_t{*get_if<T::Int16>()};
    case T::Int32: return std::int64_t{*get_if<T::Int32>()};
    case T::Int64: return *get_if<T::Int64>();
    case T::Int128: return to_decimal(*get_if<T::Int128>());
    case T::Uint8: return std::uint64_t{*get_if<T::Uint8>()};
    case T::Uint16: return std::uint64_t{*get_if<T::Uint16>()};
    case T::Uint32: return std::uint64_t{*get_if<T::Uint32>()};
    case T::Uint64: return *get_if<T::Uint64>();
    case T::Uint128: return to_decimal(*get_if<T::Uint128>());
    case T::VarInt32: return std::int64_t{*get_if<T::VarInt32>()};
    case T::VarUint32: return std::uint64_t{*get_if<T::VarUint32>()};
    case T::Float32: return double{*get_if<T::Float32>()};
    case T::Float64: return *get_if<T::Float64>();
    case T::Float128: return get_if<T::Float128>()->to_hex();
    case T::Bytes: return get_if<T::Bytes>()->to_hex();
    case T::String: return *get_if<T::String>();
    case T::TimePoint: return get_if<T::TimePoint>()->to_json();
    case T::TimePointSec: return get_if<T::TimePointSec>()->to_json();
    case T::BlockTimestamp: return get_if<T::BlockTimestamp>()->to_json();
    case T::Checksum160: return get_if<T::Checksum160>()->to_hex();
    case T::Checksum256: return get_if<T::Checksum256>()->to_hex();
    case T::Checksum512: return get_if<T::Checksum512>()->to_hex();
    case T::PublicKey: return get_if<T::PublicKey>()->to_string();
    case T::PrivateKey: return get_if<T::PrivateKey>()->to_string();
    case T::Signature: return get_if<T::Signature>()->to_string();
    case T::Name: return get_if<T::Name>()->text().view();
    case T::SymbolCode: return get_if<T::SymbolCode>()->to_string();
    case T::Symbol: return get_if<T::Symbol>()->to_string();
    case T::Asset: return get_if<T::Asset>()->to_string();
    case T::ExtendedAsset: return extended_asset_to_variant(*get_if<T::ExtendedAsset>());
  }
  __builtin_unreachable();
}

void AntelopeValue::to_bin(Bytes& out) const {
  switch (type()) {
    case T::Bool: out.push_back(*get_if<T::Bool>() ? 1 : 0); return;
    case T::Int8: out.append_le(*get_if<T::Int8>()); return;
    case T::Int16: out.append_le(*get_if<T::Int16>()); return;
    case T::Int32: out.append_le(*get_if<T::Int32>()); return;
    case T::Int64: out.append_le(*get_if<T::Int64>()); return;
    case T::Int128: append_int128(out, *get_if<T::Int128>()); return;
    case T::Uint8: out.append_le(*get_if<T::Uint8>()); return;
    case T::Uint16: out.append_le(*get_if<T::Uint16>()); return;
    case T::Uint32: out.append_le(*get_if<T::Uint32>()); return;
    case T::Uint64: out.append_le(*get_if<T::Uint64>()); return;
    case T::Uint128: append_int128(out, *get_if<T::Uint128>()); return;
    case T::VarInt32: out.write_var_u32(zigzag(*get_if<T::VarInt32>())); return;
    case T::VarUint32: out.write_var_u32(*get_if<T::VarUint32>()); return;
    case T::Float32: out.append_le(*get_if<T::Float32>()); return;
    case T::Float64: out.append_le(*get_if<T::Float64>()); return;
    case T::Float128: get_if<T::Float128>()->to_bin(out); return;
    case T::Bytes: get_if<T::Bytes>()->to_bin(out); return;
    case T::String: pelk::to_bin(std::string_view(*get_if<T::String>()), out); return;
    case T::TimePoint: get_if<T::TimePoint>()->to_bin(out); return;
    case T::TimePointSec: get_if<T::TimePointSec>()->to_bin(out); return;
    case T::BlockTimestamp: get_if<T::BlockTimestamp>()->to_bin(out); return;
    case T::Checksum160: get_if<T::Checksum160>()->to_bin(out); return;
    case T::Checksum256: get_if<T::Checksum256>()->to_bin(out); return;
    case T::Checksum512: get_if<T::Checksum512>()->to_bin(out); return;
    case T::PublicKey: get_if<T::PublicKey>()->to_bin(out); return;
    case T::PrivateKey: get_if<T::PrivateKey>()->to_bin(out); return;
    case T::Signature: get_if<T::Signature>()->to_bin(out); return;
    case T::Name: get_if<T::Name>()->to_bin(out); return;
    case T::SymbolCode: get_if<T::SymbolCode>()->to_bin(out); return;
    case T::Symbol: get_if<T::Symbol>()->to_bin(out); return;
    case T::Asset: get_if<T::Asset>()->to_bin(out); return;
    case T::ExtendedAsset: get_if<T::ExtendedAsset>()->to_bin(out); return;
  }
}

Result<AntelopeValue, SerializeError> AntelopeValue::from_bin(AntelopeType type, ByteStream& stream) {
  PELK_SPAN(span, diag::Level::Info, kTarget, "from_bin", type_field(type));
  switch (type) {
    case T::Bool: return bool_from_bin(stream);
    case T::Int8: return read_number<T::Int8>(stream);
    case T::Int16: return read_number<T::Int16>(stream);
    case T::Int32: return read_number<T::Int32>(stream);
    case T::Int64: return read_number<T::Int64>(stream);
    case T::Int128: return read_number<T::Int128>(stream);
    case T::Uint8: return read_number<T::Uint8>(stream);
    case T::Uint16: return read_number<T::Uint16>(stream);
    case T::Uint32: return read_number<T::Uint32>(stream);
    case T::Uint64: return read_number<T::Uint64>(stream);
    case T::Uint128: return read_number<T::Uint128>(stream);
    case T::VarInt32: return var_int32_from_bin(stream);
    case T::VarUint32: return var_uint32_from_bin(stream);
    case T::Float32: return read_number<T::Float32>(stream);
    case T::Float64: return read_number<T::Float64>(stream);
    case T::Float128: return lift<T::Float128>(Float128::from_bin(stream));
    case T::Bytes: return lift<T::Bytes>(Bytes::from_bin(stream));
    case T::String: return lift<T::String>(string_from_bin(stream));
    case T::TimePoint: return lift<T::TimePoint>(TimePoint::from_bin(stream));
    case T::TimePointSec: return lift<T::TimePointSec>(TimePointSec::from_bin(stream));
    case T::BlockTimestamp: return lift<T::BlockTimestamp>(BlockTimestamp::from_bin(stream));
    case T::Checksum160: return lift<T::Checksum160>(Checksum160::from_bin(stream));
    case T::Checksum256: return lift<T::Checksum256>(Checksum256::from_bin(stream));
    case T::Checksum512: return lift<T::Checksum512>(Checksum512::from_bin(stream));
    case T::PublicKey: return lift<T::PublicKey>(PublicKey::from_bin(stream));
    case T::PrivateKey: return lift<T::PrivateKey>(PrivateKey::from_bin(stream));
    case T::Signature: return lift<T::Signature>(Signature::from_bin(stream));
    case T::Name: return lift<T::Name>(Name::from_bin(stream));
    case T::SymbolCode: return lift<T::SymbolCode>(SymbolCode::from_bin(stream));
    case T::Symbol: return lift<T::Symbol>(Symbol::from_bin(stream));
    case T::Asset: return lift<T::Asset>(Asset::from_bin(stream));
    case T::ExtendedAsset: return lift<T::ExtendedAsset>(ExtendedAsset::from_bin(stream));
  }
  __builtin_unreachable();
}

}  // namespace pelk
