/*
 * Exercises the permission-level and action types: their text, binary, JSON and debug forms,
 * reading them from JSON text or parsed JSON values, and encoding or decoding an action's data
 * through the ABI registry or a given ABI. Small helpers build names, levels and actions from
 * literals. The failure tables pin both the exact message, with its causes, and the order in which
 * Action::from_json runs its checks, because whichever check runs first decides the message.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "chain_support.hpp"
#include "pelk/abi/registry.hpp"
#include "pelk/chain/action.hpp"
#include "pelk/json/writer.hpp"

namespace pelk::chain {
namespace {

using test::bytes_of;
using test::full_message_of;
using test::json_of;

// Unwraps the parse result directly, so it only suits literals that are valid names.
Name name_of(std::string_view text) { return Name::from_str(text).value(); }

PermissionLevel level(std::string_view actor, std::string_view permission) {
  return {name_of(actor), name_of(permission)};
}

// Builds an action whose data is the given hex bytes as they stand, authorized by alice@active,
// for tests that decode or replace that data.
Action raw_action(std::string_view account, std::string_view name, std::string_view hex) {
  return {name_of(account), name_of(name), {level("alice", "active")}, bytes_of(hex)};
}

// The text form is actor@permission. The binary form is the two names back to back, 16 bytes or 32
// hex digits. The JSON object lists actor before permission.
TEST(PermissionLevel, TextBinaryAndSerializedForms) {
  const PermissionLevel alice = level("alice", "active");
  EXPECT_EQ(alice.to_string(), "alice@active");
  Bytes out;
  alice.to_bin(out);
  EXPECT_EQ(out.to_hex(), "0000000000855c3400000000a8ed3232");
  EXPECT_EQ(json::to_json_string(alice), R"({"actor":"alice","permission":"active"})");
}

TEST(PermissionLevel, ReaderAcceptsObjectsAndPairs) {
  // Items may be [actor, permission] pairs or objects with those members in any order, and unknown
  // members such as other are skipped whatever they hold. One bad item fails the whole list, and
  // the column counts characters of the given text.
  auto read = permission_levels_from_json(
      R"([["alice","active"],{"permission":"owner","other":[1,{}],"actor":"bob"},[]])");
  // The empty array is a pair too short, so the whole list fails.
  EXPECT_EQ(full_message_of(read),
            "invalid length 0, expected struct PermissionLevel with 2 elements at line 1 column 74");

  // Without the short pair the same list reads in order: the pair gives alice@active and the
  // object gives bob@owner.
  read = permission_levels_from_json(R"([["alice","active"],{"permission":"owner","other":[1,{}],"actor":"bob"}])");
  ASSERT_TRUE(read.ok()) << full_message_of(read);
  EXPECT_EQ(*read, (std::vector<PermissionLevel>{level("alice", "active"), level("bob", "owner")}));
}

TEST(PermissionLevel, ReaderMessagesAndPositions) {
  struct Case {
    std::string_view text;
    std::string_view message;
    bool in_a_value = true;  // a parsed value holds each key once
  };
  // Columns point at the last character read before the failure. For a missing field that is the
  // object's closing brace: column 18 in the first object case, column 3 for {}. For a duplicate
  // it is the end of the repeated key, for a short pair the closing bracket, and for trailing
  // items the opening quote of the extra item.
  constexpr Case kCases[] = {
      {"null", "invalid type: null, expected a sequence at line 1 column 4"},
      {"[5]", "invalid type: integer `5`, expected struct PermissionLevel at line 1 column 2"},
      {R"([{"actor":"alice"}])", "missing field `permission` at line 1 column 18"},
      {"[{}]", "missing field `actor` at line 1 column 3"},
      {R"([{"actor":"alice","actor":"bob","permission":"active"}])", "duplicate field `actor` at line 1 column 25",
       false},
      {R"([{"permission":"a","permission":"b","actor":"c"}])", "duplicate field `permission` at line 1 column 31",
       false},
      {R"([["alice"]])", "invalid length 1, expected struct PermissionLevel with 2 elements at line 1 column 10"},
      {R"([["alice","active","x"]])", "trailing characters at line 1 column 20"},
      // A name's own check is placed after the comma the closing step eats.
      {R"([["abcdefghijklmn","active"]])",
       "Name is longer than 13 characters: \"abcdefghijklmn\" at line 1 column 19"},
      // Names are read in document order: the first bad one is reported.
      {R"([{"permission":"Active","actor":"abcdefghijklmn"}])",
       "Name not properly normalized (given name: \"Active\", normalized: \".ctive\") at line 1 column 23"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(full_message_of(permission_levels_from_json(c.text)), c.message);
    if (!c.in_a_value) continue;
    // An action reads its member's compact text, which these texts are.
    const std::string action = R"({"account":"a","name":"b","data":"","authorization":)" + std::string(c.text) + "}";
    EXPECT_EQ(full_message_of(Action::from_json(json_of(action))),
              "could not match JSON object to action: " + std::string(c.message));
  }
}

TEST(Action, FromJsonWithEncodedOrHexData) {
  // The support action JSON, read and then written as binary, must give the expected action hex
  // exactly.
  auto encoded = Action::from_json(json_of(test::transfer_action_json()));
  ASSERT_TRUE(encoded.ok()) << full_message_of(encoded);
  Bytes out;
  encoded->to_bin(out);
  EXPECT_EQ(out.to_hex(), test::kTransferAction);

  // Pairs and objects give the same levels; other members are ignored.
  auto raw = Action::from_json(json_of(
      R"({"account":"eosio.token","name":"transfer","authorization":[["alice","active"]],"data":"0A0b","x":1})"));
  ASSERT_TRUE(raw.ok()) << full_message_of(raw);
  EXPECT_EQ(raw->authorization, encoded->authorization);
  // Hex data is read without regard to letter case and is written in lowercase.
  EXPECT_EQ(raw->data.to_hex(), "0a0b");

  // Empty hex data and an empty authorization list are both accepted.
  auto empty = Action::from_json(json_of(R"({"account":"a","name":"b","authorization":[],"data":""})"));
  ASSERT_TRUE(empty.ok()) << full_message_of(empty);
  EXPECT_TRUE(empty->data.empty());
  EXPECT_TRUE(empty->authorization.empty());
}

// Cases follow the order of the checks. First come the JSON types of account and name, then
// authorization, then data (a string is decoded as hex, anything else is encoded through the
// account's ABI), and last the two names. Each case passes every check before the one it targets.
TEST(Action, FromJsonFailuresInStepOrder) {
  struct Case {
    std::string_view json;
    std::string_view message;
  };
  // The hex messages are built from HexError so they follow its wording; the bad digit is z at
  // position 0.
  const std::string odd = "invalid hex representation: " + HexError::odd_length().message();
  const std::string bad_digit = "invalid hex representation: " + HexError::invalid_character(U'z', 0).message();
  // Notes on the table: a non-object input such as [1] reads account as Null. A missing data
  // member still sends the registry a lookup for the account's ABI. The too-long account fails the
  // ABI lookup when data is an object, but fails name parsing when data is hex.
  const Case kCases[] = {
      {R"({"account":5,"name":"transfer","authorization":[],"data":""})",
       "Cannot convert action['account'] to str, actual type: Number(5)"},
      {"[1]", "Cannot convert action['account'] to str, actual type: Null"},
      {R"({"account":"a","name":[1,2],"authorization":[],"data":""})",
       "Cannot convert action['name'] to str, actual type: Array [Number(1), Number(2)]"},
      {R"({"account":"a","name":{"a":1.5},"authorization":[],"data":""})",
       "Cannot convert action['name'] to str, actual type: Object {\"a\": Number(1.5)}"},
      {R"({"account":"a","name":"b","data":""})",
       "could not match JSON object to action: invalid type: null, expected a sequence at line 1 column 4"},
      // The position is within the member's compact text.
      {R"({"account":"a","name":"b","authorization":  [ { "actor" : "alice" } ],"data":""})",
       "could not match JSON object to action: missing field `permission` at line 1 column 18"},
      {R"({"account":"a","name":"b","authorization":[],"data":"abc"})", odd},
      {R"({"account":"a","name":"b","authorization":[],"data":"zz"})", bad_digit},
      {R"({"account":"nosuch","name":"b","authorization":[]})",
       "ABI error: unknown ABI with name: 'nosuch'"},
      // The names are parsed last, and the registry is asked with the text as given.
      {R"({"account":"abcdefghijklmn","name":"b","authorization":[],"data":{}})",
       "ABI error: unknown ABI with name: 'abcdefghijklmn'"},
      {R"({"account":"abcdefghijklmn","name":"b","authorization":[],"data":""})",
       "Invalid name: Name is longer than 13 characters: \"abcdefghijklmn\""},
      {R"({"account":"a","name":"b.","authorization":[],"data":""})",
       "Invalid name: Name not properly normalized (given name: \"b.\", normalized: \"b\")"},
      {R"({"account":"eosio.token","name":"transfer","authorization":[],"data":{"from":"alice"}})",
       "ABI error: encode error: missing field 'to' in input object while processing struct 'transfer'"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(full_message_of(Action::from_json(json_of(c.json))), c.message);
  }
}

TEST(Action, FieldTypeOfAMissingMember) {
  // A missing member is reported as a FieldType error whose value is Null.
  auto text = Action::conv_action_field_str(json_of(R"({"b":"x"})"), "a");
  ASSERT_FALSE(text.ok());
  EXPECT_EQ(text.error().kind(), ActionError::Kind::FieldType);
  EXPECT_EQ(text.error().debug_string(), "FieldType { field_name: \"a\", value: Null }");
  EXPECT_EQ(*Action::conv_action_field_str(json_of(R"({"a":"x"})"), "a"), "x");
}

TEST(Action, BinaryDebugAndSerializedForms) {
  Action empty{name_of("a"), name_of("b"), {}, Bytes()};
  Bytes out;
  empty.to_bin(out);
  // Eighteen bytes fits the two 8-byte names plus one length byte each for the empty authorization
  // list and the empty data.
  EXPECT_EQ(out.size(), 18u);
  // The debug form is account::name, the levels in brackets, then the data as hex, which is empty
  // here.
  EXPECT_EQ(empty.debug_string(), "Action(a::b [] data=)");

  Action action{name_of("eosio.token"), name_of("transfer"), {level("alice", "active"), level("bob", "owner")},
                bytes_of("0a")};
  EXPECT_EQ(action.debug_string(), "Action(eosio.token::transfer [alice@active, bob@owner] data=0a)");
  EXPECT_EQ(authorization_list_string(action.authorization), "[alice@active, bob@owner]");
  EXPECT_EQ(json::to_json_string(action),
            R"({"account":"eosio.token","name":"transfer","authorization":[{"actor":"alice","permission":"active"},)"
            R"({"actor":"bob","permission":"owner"}],"data":"0a"})");
  // Building the JSON value directly must equal parsing the JSON text written for the same action.
  EXPECT_EQ(json::to_value(action), json_of(json::to_json_string(action)));
}

TEST(Action, WithDataEncodesThroughTheAccountsABI) {
  Action action{name_of("eosio.token"), name_of("transfer"), {level("alice", "active")}, bytes_of("ff")};
  // with_data consumes the action and replaces its ff byte with the arguments encoded by the
  // eosio.token ABI.
  auto done = std::move(action).with_data(json_of(test::kTransferArgs));
  ASSERT_TRUE(done.ok()) << full_message_of(done);
  EXPECT_EQ(done->data.to_hex(), test::kTransferData);

  // An account with no registry ABI fails with the ABI kind, and the full message carries the ABI
  // error prefix.
  auto unknown = raw_action("nosuch", "transfer", "").with_data(json_of("{}"));
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().kind(), ActionError::Kind::ABI);
  EXPECT_EQ(full_error_message(unknown.error()), "ABI error: unknown ABI with name: 'nosuch'");
}

TEST(Action, DecodingThroughTheRegistryOrAGivenABI) {
  // Extra bytes after the struct are ignored.
  const Action transfer = raw_action("eosio.token", "transfer", std::string(test::kTransferData) + "ffff");
  auto data = transfer.decode_data();
  ASSERT_TRUE(data.ok()) << full_message_of(data);
  EXPECT_EQ(*data, json_of(test::kTransferArgs));
  // to_json nests the decoded arguments as the data member in place of the raw bytes.
  auto whole = transfer.to_json();
  ASSERT_TRUE(whole.ok()) << full_message_of(whole);
  EXPECT_EQ(json::to_string(*whole),
            R"({"account":"eosio.token","name":"transfer","authorization":[{"actor":"alice","permission":"active"}],)"
            R"("data":)" + std::string(test::kTransferArgs) + "}");

  // Raw bytes on an account without a registry ABI: only a given ABI decodes them.
  const Action elsewhere = raw_action("mytoken", "transfer", test::kTransferData);
  // The decode and to_json failures carry the registry's message without the ABI error prefix that
  // from_json and with_data add.
  EXPECT_EQ(full_message_of(elsewhere.decode_data()), "unknown ABI with name: 'mytoken'");
  EXPECT_EQ(full_message_of(elsewhere.to_json()), "unknown ABI with name: 'mytoken'");
  const auto token = abi::get_abi("eosio.token").value();
  auto given = elsewhere.decode_data_with_abi(*token);
  ASSERT_TRUE(given.ok()) << full_message_of(given);
  EXPECT_EQ(*given, json_of(test::kTransferArgs));
  auto given_whole = elsewhere.to_json_with_abi(*token);
  ASSERT_TRUE(given_whole.ok());
  // The given ABI only decodes the data; the account member stays as mytoken.
  EXPECT_EQ(*given_whole->as_object()->find("account"), json::Value("mytoken"));

  // A single byte is too short for the transfer struct, so decoding fails both alone and inside
  // to_json.
  const Action short_data = raw_action("eosio.token", "transfer", "00");
  EXPECT_FALSE(short_data.decode_data().ok());
  EXPECT_FALSE(short_data.to_json().ok());
}

TEST(ActionError, DebugForms) {
  // Each error kind's debug form names the kind and its fields; a hex error's source shows as its
  // message text.
  EXPECT_EQ(ActionError::invalid_value("x").debug_string(), "InvalidValue { message: \"x\" }");
  EXPECT_EQ(ActionError::field_type("account", json::Value(5)).debug_string(),
            "FieldType { field_name: \"account\", value: Number(5) }");
  EXPECT_EQ(ActionError::from_hex(HexError::odd_length()).debug_string(),
            "FromHex { source: \"Odd number of digits\" }");
}

}  // namespace
}  // namespace pelk::chain
