#include "pelk/types/antelopevalue.hpp"

#include <cassert>
#include <memory>

#include "antelope_codec.hpp"
#include "pelk/diag.hpp"
#include "pelk/json/writer.hpp"
#include "pelk/secret.hpp"
#include "pelk/text.hpp"

namespace pelk {
namespace {

constexpr std::string_view kTarget = "pelk::types::antelopevalue";

// ---- diagnostics --------------------------------------------------------------

diag::Field type_field(AntelopeType type) { return {"typename", std::string(debug_name(type))}; }

// The input as a field: never for a private key, and for other types with
// any text that may hold one redacted (a key given in the wrong place).
diag::Field input_field(AntelopeType type, std::string_view repr) {
  if (type == AntelopeType::PrivateKey) return diag::secret("repr");
  return {"repr", shown_text(repr)};
}
diag::Field input_field(AntelopeType type, const json::Value& v) {
  if (type == AntelopeType::PrivateKey) return diag::secret("v");
  return {"v", json::to_debug_string(shown_value(v))};
}

// ---- JSON-like values of scalar forms ---------------------------------------------

// A writer of the generic serialization interface for a serialized form that
// is one scalar, as every payload's but the extended asset's is. It builds
// the value where it is returned, over the null value there: a null has
// nothing to destroy, and assigning a built value instead would move it
// once more (for a short text, a second copy). It writes no containers.
class ScalarWriter {
 public:
  explicit ScalarWriter(json::Value& out) : out_(out) {}

  void null() {}
  void boolean(bool value) { build(value); }
  void int64(std::int64_t value) { build(value); }
  void uint64(std::uint64_t value) { build(value); }
  void float64(double value) { build(value); }
  void string(std::string_view text) { build(text); }
  // A text printed for the writer is moved in, not copied.
  void string(std::string&& text) { build(std::move(text)); }

 private:
  template <class... Args>
  void build(Args&&... args) {
    assert(out_.is_null());  // one scalar, written once
    std::construct_at(&out_, std::forward<Args>(args)...);
  }

  json::Value& out_;
};

template <class P>
json::Value scalar_json(const P& payload) {
  json::Value out;
  ScalarWriter writer(out);
  serialize(writer, payload);
  return out;
}

// ---- the conversions of one type -------------------------------------------------

template <class R>
inline constexpr bool kIsResult = false;
template <class V, class E>
inline constexpr bool kIsResult<Result<V, E>> = true;

// The five conversions of the built-in type A: its codec's, completed with
// the payload's own binary form and serialized form where the codec gives
// none.
template <AntelopeType A>
struct Builtin {
  using Payload = AntelopePayload<A>;
  using Codec = codec::CodecOf<A>;

  static Result<AntelopeValue, InvalidValue> from_text(std::string_view text) {
    return tagged<InvalidValue>([&] { return Codec::from_text(text); });
  }

  static Result<AntelopeValue, InvalidValue> from_json(const json::Value& v) {
    if constexpr (requires { Codec::kJsonString; }) {
      const auto text = v.as_string();
      if (!text) return fail(InvalidValue::incompatible_variant_types(A, v));
      if constexpr (Codec::kJsonString == codec::JsonString::AsText) {
        return from_text(*text);
      } else {
        return AntelopeValue::from_str(A, *text);
      }
    } else {
      return tagged<InvalidValue>([&] { return Codec::from_json(A, v); });
    }
  }

  static json::Value to_json(const Payload& payload) {
    if constexpr (requires { Codec::to_json(payload); }) {
      return Codec::to_json(payload);
    } else {
      return scalar_json(payload);
    }
  }

  static void to_bin(const Payload& payload, Bytes& out) {
    if constexpr (requires { Codec::to_bin(payload, out); }) {
      Codec::to_bin(payload, out);
    } else {
      payload.to_bin(out);
    }
  }

  static Result<AntelopeValue, SerializeError> from_bin(ByteStream& stream) {
    if constexpr (requires { Codec::from_bin(stream); }) {
      return tagged<SerializeError>([&] { return Codec::from_bin(stream); });
    } else {
      return tagged<SerializeError>([&] { return Payload::from_bin(stream); });
    }
  }

 private:
  // What read() returns, as a tagged value of this type: a payload is stored
  // and a reader's error wrapped; a tagged value read through the tagged
  // value's own conversions is returned as it is, not moved.
  template <class E, class Read>
  static Result<AntelopeValue, E> tagged(Read read) {
    using Outcome = decltype(read());
    if constexpr (std::is_same_v<Outcome, Result<AntelopeValue, E>>) {
      return read();
    } else if constexpr (!kIsResult<Outcome>) {
      return AntelopeValue::make<A>(read());
    } else {
      // Bound to the result's payload, so that it is moved only into the
      // tagged value.
      PELK_TRY(auto&& value, read(), codec::wrap_error);
      return AntelopeValue::make<A>(std::move(value));
    }
  }
};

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
  return visit(type, [&]<AntelopeType A>(AntelopeTypeTag<A>) { return Builtin<A>::from_text(repr); });
}

Result<AntelopeValue, InvalidValue> AntelopeValue::from_variant(AntelopeType type, const json::Value& v) {
  PELK_SPAN(span, diag::Level::Info, kTarget, "from_variant", type_field(type), input_field(type, v));
  return visit(type, [&]<AntelopeType A>(AntelopeTypeTag<A>) { return Builtin<A>::from_json(v); });
}

json::Value AntelopeValue::to_variant() const& {
  return visit(type(), [&]<AntelopeType A>(AntelopeTypeTag<A>) { return Builtin<A>::to_json(*get_if<A>()); });
}

// Texts and bytes are moved into the value; the bytes stay bytes.
json::Value AntelopeValue::to_variant() && {
  return visit(type(), [&]<AntelopeType A>(AntelopeTypeTag<A>) -> json::Value {
    constexpr auto kIndex = static_cast<std::size_t>(A);
    if constexpr (A == AntelopeType::Bytes) {
      return json::String::hex_of(std::move(*std::get_if<kIndex>(&storage_)).release());
    } else if constexpr (A == AntelopeType::String) {
      return std::move(*std::get_if<kIndex>(&storage_));
    } else {
      return Builtin<A>::to_json(*get_if<A>());
    }
  });
}

void AntelopeValue::to_bin(Bytes& out) const {
  visit(type(), [&]<AntelopeType A>(AntelopeTypeTag<A>) { Builtin<A>::to_bin(*get_if<A>(), out); });
}

Result<AntelopeValue, SerializeError> AntelopeValue::from_bin(AntelopeType type, ByteStream& stream) {
  PELK_SPAN(span, diag::Level::Info, kTarget, "from_bin", type_field(type));
  return visit(type, [&]<AntelopeType A>(AntelopeTypeTag<A>) { return Builtin<A>::from_bin(stream); });
}

}  // namespace pelk
