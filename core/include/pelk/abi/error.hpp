#pragma once
// ABIError: the one error type of the ABI layer (reading, building and
// validating ABIs, the encoder, the decoder and the registry).

#include <cstdint>
#include <string>
#include <utility>

#include "pelk/abiserializable.hpp"
#include "pelk/error.hpp"
#include "pelk/json/value.hpp"
#include "pelk/secret.hpp"

namespace pelk::abi {

enum class ABIErrorKind : std::uint8_t {
  DeserializeError,
  VersionError,
  IntegrityError,
  EncodeError,
  DecodeError,
  JsonError,
  UnknownABIError,
  VariantConversionError,
  IncompatibleVariantTypes,
};

// The variant's text field (ErrorFamily::text) is `what`, `version`,
// `message`, `name` or `typename`; empty for the others.
class ABIError final : public ErrorFamily<ABIErrorKind> {
 public:
  // The names, types, versions and values given by a caller or an ABI are
  // kept as shown_text and shown_value have them, without any private key;
  // the messages of integrity, encode and decode errors quote them so
  // (core/src/abi/quote.hpp) when they are built.

  // "cannot deserialize {what} from stream", caused by the stream's error.
  static ABIError deserialize_error(std::string what, SerializeError source) {
    return {Kind::DeserializeError, std::move(what), {}, make_cause(std::move(source))};
  }
  // "unsupported ABI version: \"{version}\"".
  static ABIError version_error(std::string_view version) {
    return {Kind::VersionError, shown_text(version), {}, {}};
  }
  // "integrity error: {message}".
  static ABIError integrity_error(std::string message) { return {Kind::IntegrityError, std::move(message), {}, {}}; }
  // "encode error: {message}".
  static ABIError encode_error(std::string message) { return {Kind::EncodeError, std::move(message), {}, {}}; }
  // "decode error: {message}".
  static ABIError decode_error(std::string message) { return {Kind::DecodeError, std::move(message), {}, {}}; }
  // "cannot deserialize ABIDefinition from JSON", caused by the JSON reader's error.
  static ABIError json_error(ErrorPtr source) { return {Kind::JsonError, {}, {}, std::move(source)}; }
  // "unknown ABI with name: '{name}'".
  static ABIError unknown_abi(std::string_view name) { return {Kind::UnknownABIError, shown_text(name), {}, {}}; }
  // "cannot convert variant to AntelopeValue: {v}", caused by the tagged
  // value's conversion error.
  static ABIError variant_conversion_error(const json::Value& v, ErrorPtr source) {
    return {Kind::VariantConversionError, {}, shown_value(v), std::move(source)};
  }
  // "cannot convert given variant {value} to Antelope type \"{typename}\"".
  static ABIError incompatible_variant_types(std::string_view type_name, const json::Value& value) {
    return {Kind::IncompatibleVariantTypes, shown_text(type_name), shown_value(value), {}};
  }

  // The JSON-like value of VariantConversionError (`v`) and
  // IncompatibleVariantTypes (`value`); null for the others.
  const json::Value& value() const { return value_; }

  std::string message() const override;
  // The variant's name and its fields by name, such as
  // IntegrityError { message: "empty name in typedef" }. A cause is shown
  // as its full text, quoted.
  std::string debug_string() const;

 private:
  ABIError(Kind kind, std::string text, json::Value value, ErrorPtr source)
      : ErrorFamily(kind, std::move(text), std::move(source)), value_(std::move(value)) {}

  json::Value value_;
};

}  // namespace pelk::abi
