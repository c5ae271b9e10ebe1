#include "pelk/chain/action.hpp"

#include "pelk/abi/registry.hpp"
#include "pelk/bytestream.hpp"
#include "pelk/json/writer.hpp"

namespace pelk::chain {

namespace {

// The data encoded as the ABI type type_name of the registry ABI account.
Result<Bytes, abi::ABIError> encode_data(std::string_view account, std::string_view type_name,
                                         const json::Value& value) {
  PELK_TRY(const auto abi, abi::get_abi(account));
  Bytes out;
  PELK_TRY_VOID(abi->encode_variant_(true, out, abi::TypeName(type_name), value));
  return out;
}

// The permission levels of an action's "authorization" member, read as the
// member's compact JSON text would read. The value itself is read first: it
// accepts exactly the texts that the text reader accepts (a name that would
// need an escape in the text is no valid name anyway), so only a failure
// pays for writing and reading the text, whose error carries the position.
Result<std::vector<PermissionLevel>, json::JsonError> read_authorization(const json::Value& member) {
  auto levels = json::from_value<std::vector<PermissionLevel>>(member);
  if (levels.ok()) return levels;
  return permission_levels_from_json(json::to_string(member));
}

Result<Name, ActionError> parse_name(std::string_view text) {
  PELK_TRY(const Name name, Name::from_str(text), ActionError::name);
  return name;
}

}  // namespace

Result<std::string_view, ActionError> Action::conv_action_field_str(const json::Value& value,
                                                                    std::string_view field_name) {
  const json::Value& field = value.member_or_null(field_name);
  if (const auto text = field.as_string()) return *text;
  return fail(ActionError::field_type(std::string(field_name), field));
}

Result<Action, ActionError> Action::from_json(const json::Value& value) {
  PELK_TRY(const std::string_view account_text, conv_action_field_str(value, "account"));
  PELK_TRY(const std::string_view name_text, conv_action_field_str(value, "name"));

  PELK_TRY(std::vector<PermissionLevel> authorization, read_authorization(value.member_or_null("authorization")),
           ActionError::from_json);

  const json::Value& data_value = value.member_or_null("data");
  Bytes data;
  if (const auto hex = data_value.as_string()) {
    PELK_TRY(data, Bytes::from_hex(*hex), ActionError::from_hex);
  } else {
    // The registry key and the type name are the input's texts as given.
    PELK_TRY(data, encode_data(account_text, name_text, data_value), ActionError::abi);
  }

  PELK_TRY(const Name account, parse_name(account_text));
  PELK_TRY(const Name name, parse_name(name_text));
  return Action{account, name, std::move(authorization), std::move(data)};
}

Result<Action, ActionError> Action::with_data(const json::Value& value) && {
  PELK_TRY(data, encode_data(account.text(), name.text(), value), ActionError::abi);
  return std::move(*this);
}

Result<json::Value, abi::ABIError> Action::decode_data() const {
  PELK_TRY(const auto abi, abi::get_abi(account.text()));
  return decode_data_with_abi(*abi);
}

Result<json::Value, abi::ABIError> Action::decode_data_with_abi(const abi::ABI& abi) const {
  ByteStream stream(data.view());
  const Name::Text type_name = name.text();
  return abi.decode_variant_(stream, abi::TypeName(type_name.view()));
}

Result<json::Value, abi::ABIError> Action::to_json() const {
  PELK_TRY(const auto abi, abi::get_abi(account.text()));
  return to_json_with_abi(*abi);
}

Result<json::Value, abi::ABIError> Action::to_json_with_abi(const abi::ABI& abi) const {
  PELK_TRY(json::Value decoded, decode_data_with_abi(abi));
  json::Object object;
  object.reserve(4);
  object.push_back("account", json::Value(account.text().view()));
  object.push_back("name", json::Value(name.text().view()));
  object.push_back("authorization", json::to_value(authorization));
  object.push_back("data", std::move(decoded));
  return json::Value(std::move(object));
}

std::string Action::debug_string() const {
  std::string out = "Action(";
  out += account.text().view();
  out += "::";
  out += name.text().view();
  out += ' ';
  append_debug_value(out, authorization);
  out += " data=";
  append_hex(out, data.view());
  out += ')';
  return out;
}

std::string authorization_list_string(const std::vector<PermissionLevel>& levels) {
  std::string out;
  append_debug_value(out, levels);
  return out;
}

}  // namespace pelk::chain
