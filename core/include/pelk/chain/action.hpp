#pragma once
// Action: a call of one contract action, its data packed in the chain's
// binary encoding. The data is encoded and decoded as the ABI type named by
// the action's name, in the ABI the registry holds under the account's name
// text (decoding may use a caller's ABI instead).
//
// Binary form: account and name as u64, the authorization list, the data as
// Bytes. Serialized form: {"account", "name", "authorization", "data"} with
// the data as lower-case hex. Debug form:
// "Action(eosio.token::transfer [alice@active] data=0a)".

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "pelk/abi/error.hpp"
#include "pelk/bytes.hpp"
#include "pelk/chain/error.hpp"
#include "pelk/chain/members.hpp"
#include "pelk/chain/permission_level.hpp"
#include "pelk/json/value.hpp"
#include "pelk/result.hpp"
#include "pelk/types/name.hpp"

namespace pelk::abi {
class ABI;
}  // namespace pelk::abi

namespace pelk::chain {

struct Action {
  Name account;
  Name name;
  std::vector<PermissionLevel> authorization;
  Bytes data;

  // Builds an action from a JSON object: "account" and "name" texts,
  // "authorization" (a list of permission levels, read from its compact JSON
  // text) and "data", either hex text or a value encoded through the
  // registry ABI of the account text. The names are parsed last.
  static Result<Action, ActionError> from_json(const json::Value& value);

  // The member field_name of value as text (a value that is not an object,
  // or lacks the member, counts as null); else FieldType. The view lives as
  // long as value.
  static Result<std::string_view, ActionError> conv_action_field_str(const json::Value& value,
                                                                     std::string_view field_name);

  // The action with value encoded as its data through the registry ABI of
  // its account; on failure only the error is left.
  Result<Action, ActionError> with_data(const json::Value& value) &&;

  // The data decoded through the registry ABI of the account, or the given
  // ABI. Bytes after the decoded value are ignored.
  Result<json::Value, abi::ABIError> decode_data() const;
  Result<json::Value, abi::ABIError> decode_data_with_abi(const abi::ABI& abi) const;

  // {"account", "name", "authorization", "data"} with the data decoded.
  Result<json::Value, abi::ABIError> to_json() const;
  Result<json::Value, abi::ABIError> to_json_with_abi(const abi::ABI& abi) const;

  void to_bin(Bytes& out) const;
  std::string debug_string() const;

  template <class W>
  void serialize(W& w) const;

  friend bool operator==(const Action&, const Action&) = default;
};

template <>
struct Members<Action> {
  static constexpr auto list = std::tuple{member("account", &Action::account), member("name", &Action::name),
                                          member("authorization", &Action::authorization),
                                          member("data", &Action::data)};
};

inline void Action::to_bin(Bytes& out) const { members_to_bin(*this, out); }

template <class W>
void Action::serialize(W& w) const {
  serialize_members(w, *this);
}

// "[alice@active, bob@owner]"; "[]" for none.
std::string authorization_list_string(const std::vector<PermissionLevel>& levels);

}  // namespace pelk::chain
