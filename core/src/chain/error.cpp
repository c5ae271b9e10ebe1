/*
 * Builds and renders the two error types of action and transaction handling. Each named
 * constructor sets a kind and, depending on that kind, a text, a shown value or a cause wrapped by
 * make_cause. message() gives the user-facing sentence, and debug_string() gives a struct-like
 * form naming the kind and its fields. Texts and values taken from callers pass through shown_text
 * or shown_value before they are stored, so both renderings only ever see that shown form.
 */
#include "pelk/chain/error.hpp"

#include "pelk/abi/error.hpp"
#include "pelk/api/error.hpp"
#include "pelk/convert.hpp"
#include "pelk/datetime.hpp"
#include "pelk/digest.hpp"
#include "pelk/hex.hpp"
#include "pelk/json/error.hpp"
#include "pelk/json/writer.hpp"
#include "pelk/secret.hpp"
#include "pelk/text.hpp"
#include "pelk/types/crypto.hpp"
#include "pelk/types/name.hpp"

namespace pelk::chain {

namespace {

// Renders a kind that carries only a cause, as Variant { source: ... }, with the cause quoted by
// quoted_cause.
std::string source_only(std::string_view variant, const ErrorPtr& source) {
  return std::string(variant) + " { source: " + quoted_cause(source) + " }";
}

// Renders a kind that carries only a text, as Variant("..."), with the text debug-quoted.
std::string tuple_form(std::string_view variant, const std::string& text) {
  return std::string(variant) + "(" + debug_quote(text) + ")";
}

}  // namespace

// The brace order is kind, text, value, cause. The wrapped-error kinds keep no text of their own,
// so their message() is a fixed sentence and the detail lives only in the cause.
ActionError ActionError::name(InvalidName source) { return {Kind::Name, {}, {}, make_cause(std::move(source))}; }

ActionError ActionError::from_hex(HexError source) { return {Kind::FromHex, {}, {}, make_cause(std::move(source))}; }

ActionError ActionError::from_json(json::JsonError source) {
  return {Kind::FromJson, {}, {}, make_cause(std::move(source))};
}

ActionError ActionError::abi(abi::ABIError source) { return {Kind::ABI, {}, {}, make_cause(std::move(source))}; }

// FieldType keeps the field name as its text and the offending value in shown form; message and
// debug_string read both back.
ActionError ActionError::field_type(std::string field_name, const json::Value& value) {
  return {Kind::FieldType, std::move(field_name), shown_value(value), {}};
}

// For the cause-carrying kinds the cause's own message is not appended here, only a fixed
// sentence.
std::string ActionError::message() const {
  switch (kind()) {
    case Kind::Name: return "Invalid name";
    case Kind::FromHex: return "invalid hex representation";
    case Kind::FromJson: return "could not match JSON object to action";
    case Kind::ABI: return "ABI error";
    case Kind::InvalidValue: return "Invalid value: " + text();
    // For example, a field "name" holding a number renders as Cannot convert action['name'] to
    // str, actual type: followed by the number's debug form.
    case Kind::FieldType:
      return "Cannot convert action['" + text() + "'] to str, actual type: " + json::to_debug_string(value_);
  }
  return {};
}

std::string ActionError::debug_string() const {
  switch (kind()) {
    case Kind::Name: return source_only("Name", source());
    case Kind::FromHex: return source_only("FromHex", source());
    case Kind::FromJson: return source_only("FromJson", source());
    case Kind::ABI: return source_only("ABI", source());
    case Kind::InvalidValue: return "InvalidValue { message: " + debug_quote(text()) + " }";
    case Kind::FieldType:
      return "FieldType { field_name: " + debug_quote(text()) + ", value: " + json::to_debug_string(value_) + " }";
  }
  return {};
}

// The name is stored in shown form and rendered inside single quotes by message(), and as a tuple
// by debug_string().
TransactionError TransactionError::unknown_field(std::string_view name) {
  return {Kind::UnknownField, shown_text(name), {}};
}

TransactionError TransactionError::field_conversion(ConversionError source) {
  return {Kind::FieldConversion, {}, make_cause(std::move(source))};
}

TransactionError TransactionError::time_parse(DateTimeParseError source) {
  return {Kind::TimeParse, {}, make_cause(std::move(source))};
}

// NetworkError is the only kind keeping both a message and a cause. message() follows the message
// with a details line holding the cause's own message.
TransactionError TransactionError::network_error(std::string message, api::HttpError source) {
  return {Kind::NetworkError, std::move(message), make_cause(std::move(source))};
}

// The chain id text is stored in shown form, so the outputs show that form rather than the raw
// input, next to the hex cause.
TransactionError TransactionError::invalid_chain_id(std::string_view chain_id, HexError source) {
  return {Kind::InvalidChainId, shown_text(chain_id), make_cause(std::move(source))};
}

TransactionError TransactionError::transaction_json(json::JsonError source) {
  return {Kind::TransactionJson, {}, make_cause(std::move(source))};
}

TransactionError TransactionError::signing(InvalidCryptoData source) {
  return {Kind::Signing, {}, make_cause(std::move(source))};
}

TransactionError TransactionError::digest(DigestError source) { return {Kind::Digest, {}, make_cause(std::move(source))}; }

// Only NetworkError dereferences source() here, and it relies on its cause being set, which
// network_error always does.
std::string TransactionError::message() const {
  switch (kind()) {
    case Kind::UnknownField: return "unknown field: '" + text() + "'";
    case Kind::FieldConversion: return "cannot convert field to required target type";
    case Kind::TimeParse: return "cannot parse date/time";
    case Kind::InvalidAction: return "invalid action";
    case Kind::Unlinked: return "unlinked transaction: " + text();
    case Kind::NetworkError: return "network error: " + text() + "\ndetails: " + source()->message();
    case Kind::InvalidChainId: return "invalid chain id: " + text();
    case Kind::TransactionJson: return "could not match JSON object to transaction";
    case Kind::NodeosError: return "Nodeos error: " + text();
    case Kind::Signing: return "could not sign transaction";
    case Kind::Digest: return "cannot compute the transaction digest";
  }
  return {};
}

std::string TransactionError::debug_string() const {
  switch (kind()) {
    case Kind::UnknownField: return tuple_form("UnknownField", text());
    case Kind::FieldConversion: return source_only("FieldConversion", source());
    case Kind::TimeParse: return source_only("TimeParse", source());
    case Kind::InvalidAction: return source_only("InvalidAction", source());
    case Kind::Unlinked: return tuple_form("Unlinked", text());
    case Kind::NetworkError:
      return "NetworkError { message: " + debug_quote(text()) + ", source: " + quoted_cause(source()) + " }";
    case Kind::InvalidChainId:
      return "InvalidChainId { chain_id: " + debug_quote(text()) + ", source: " + quoted_cause(source()) + " }";
    case Kind::TransactionJson: return source_only("TransactionJson", source());
    case Kind::NodeosError: return tuple_form("NodeosError", text());
    case Kind::Signing: return source_only("Signing", source());
    case Kind::Digest: return source_only("Digest", source());
  }
  return {};
}

}  // namespace pelk::chain
