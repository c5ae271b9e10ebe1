#pragma once
// The errors of the chain layer: ActionError (building actions and their
// data) and TransactionError (transactions, linking, signing, sending and
// the node's traces). Each keeps the lower error it wraps as its cause.
// The lower errors are only named here: code that has one to wrap has its
// header already.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "pelk/error.hpp"
#include "pelk/json/value.hpp"

namespace pelk {

class ConversionError;
class DateTimeParseError;
class DigestError;
class HexError;
class InvalidCryptoData;
class InvalidName;
namespace abi {
class ABIError;
}
namespace api {
class HttpError;
}
namespace json {
class JsonError;
}

}  // namespace pelk

namespace pelk::chain {

enum class ActionErrorKind : std::uint8_t { Name, FromHex, FromJson, ABI, InvalidValue, FieldType };

// The text (ErrorFamily::text) is the message of InvalidValue, the field name
// of FieldType; else empty.
class ActionError final : public ErrorFamily<ActionErrorKind> {
 public:
  // "Invalid name", caused by the name error.
  static ActionError name(InvalidName source);
  // "invalid hex representation", caused by the hex decoder's error.
  static ActionError from_hex(HexError source);
  // "could not match JSON object to action", caused by the JSON reader's error.
  static ActionError from_json(json::JsonError source);
  // "ABI error", caused by the ABIError.
  static ActionError abi(abi::ABIError source);
  // "Invalid value: {message}".
  static ActionError invalid_value(std::string message) { return {Kind::InvalidValue, std::move(message), {}, {}}; }
  // "Cannot convert action['{field_name}'] to str, actual type: {value}",
  // the value in its debug form, without any private key (shown_value).
  static ActionError field_type(std::string field_name, const json::Value& value);

  // The member's value of FieldType (null when it was missing); else null.
  const json::Value& value() const { return value_; }

  std::string message() const override;
  // The variant's name and its named fields, such as
  // FieldType { field_name: "account", value: Number(5) }. A cause is shown
  // as its full text, quoted.
  std::string debug_string() const;

 private:
  ActionError(Kind kind, std::string text, json::Value value, ErrorPtr source)
      : ErrorFamily(kind, std::move(text), std::move(source)), value_(std::move(value)) {}

  json::Value value_;
};

// Signing is ours: a key that cannot sign the digest. So is Digest: the
// transaction's digest cannot be computed.
enum class TransactionErrorKind : std::uint8_t {
  UnknownField,
  FieldConversion,
  TimeParse,
  InvalidAction,
  Unlinked,
  NetworkError,
  InvalidChainId,
  TransactionJson,
  NodeosError,
  Signing,
  Digest,
};

// The text (ErrorFamily::text) is the field name, the Unlinked or NodeosError
// text, the NetworkError message or the chain id text received; else empty.
class TransactionError final : public ErrorFamily<TransactionErrorKind> {
 public:
  // "unknown field: '{name}'", unless the name may hold a private key.
  static TransactionError unknown_field(std::string_view name);
  // "cannot convert field to required target type", caused by the conversion error.
  static TransactionError field_conversion(ConversionError source);
  // "cannot parse date/time", caused by the date-time parser's error.
  static TransactionError time_parse(DateTimeParseError source);
  // "invalid action", caused by the ActionError.
  static TransactionError invalid_action(ActionError source) {
    return {Kind::InvalidAction, {}, make_cause(std::move(source))};
  }
  // "unlinked transaction: {text}".
  static TransactionError unlinked(std::string text) { return {Kind::Unlinked, std::move(text), {}}; }
  // "network error: {message}", a line feed and "details: {source}", caused
  // by the HttpError; so the full chain shows the client's text again.
  static TransactionError network_error(std::string message, api::HttpError source);
  // "invalid chain id: {chain_id}", caused by the hex decoder's error; the
  // node's text as shown_text has it.
  static TransactionError invalid_chain_id(std::string_view chain_id, HexError source);
  // "could not match JSON object to transaction", caused by the JSON reader's error.
  static TransactionError transaction_json(json::JsonError source);
  // "Nodeos error: {text}".
  static TransactionError nodeos_error(std::string text) { return {Kind::NodeosError, std::move(text), {}}; }
  // "could not sign transaction", caused by the key's signing error.
  static TransactionError signing(InvalidCryptoData source);
  // "cannot compute the transaction digest", caused by the DigestError.
  static TransactionError digest(DigestError source);

  std::string message() const override;
  // The variant's name and its fields, such as Unlinked("cannot sign
  // transaction") or NetworkError { message: "..", source: ".." }. A cause
  // is shown as its full text, quoted.
  std::string debug_string() const;

 private:
  using ErrorFamily::ErrorFamily;
};

}  // namespace pelk::chain
