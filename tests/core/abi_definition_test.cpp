/*
 * Checks how ABIDefinition reads JSON text. The text may be an object keyed by member name or a
 * positional array whose element order is fixed. The tests compare exact parser errors, including
 * line and column, and confirm that both forms fill the same members. They also check the defaults
 * for omitted members, the skipping of unknown keys, how `ABI::from_str` wraps a read failure, and
 * the `debug_string` forms of Field, Struct and Variant.
 */
#include <gtest/gtest.h>

#include <string>

#include "pelk/abi/definition.hpp"
#include "pelk/abi/serializer.hpp"

namespace pelk::abi {
namespace {

// Returns "(read)" on success, so a case that should fail but parses shows up as a clear mismatch;
// otherwise returns the full chained message.
std::string read_error(std::string_view text) {
  auto r = ABIDefinition::from_str(text);
  if (r.ok()) return "(read)";
  return full_error_message(r.error());
}

TEST(ABIDefinitionRead, Failures) {
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  const Case kCases[] = {
      // The document itself.
      {"{}", "missing field `version` at line 1 column 2"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  \n ", "EOF while parsing a value at line 2 column 1"},
      {"null", "invalid type: null, expected struct ABIDefinition at line 1 column 4"},
      {"5", "invalid type: integer `5`, expected struct ABIDefinition at line 1 column 1"},
      {"[]", "invalid length 0, expected struct ABIDefinition with 9 elements at line 1 column 2"},
      {R"(["v",[],[],[],[],[],[],[],[],[]])", "trailing characters at line 1 column 30"},
      {R"(["v",])", "trailing comma at line 1 column 6"},
      {R"({"version":"a","version":"b"})", "duplicate field `version` at line 1 column 24"},
      {R"({"version": "v"} x)", "trailing characters at line 1 column 18"},
      {R"({"version": 1})", "invalid type: integer `1`, expected a string at line 1 column 13"},
      {R"({"version":"v","types":null})", "invalid type: null, expected a sequence at line 1 column 27"},
      {R"({"version":"v","structs":{}})", "invalid type: map, expected a sequence at line 1 column 25"},
      // Member records.
      {R"({"version":"v","types":[{"new_type_name":"a"}]})", "missing field `type` at line 1 column 45"},
      {R"({"version":"v","structs":[5]})", "invalid type: integer `5`, expected struct Struct at line 1 column 27"},
      {R"({"version":"v","structs":[["s"]]})",
       "invalid length 2, expected struct Struct with 3 elements at line 1 column 31"},
      {R"({"version":"v","structs":[{"name":"s"}]})", "missing field `fields` at line 1 column 38"},
      {R"({"version":"v","structs":[{"name":"s","fields":[null]}]})",
       "invalid type: null, expected struct Field at line 1 column 52"},
      {R"({"version":"v","tables":[["accounts","account"]]})",
       "invalid length 3, expected struct Table with 5 elements at line 1 column 47"},
      {R"({"version":"v","tables":[{"name":"accounts","type":"account"}]})",
       "missing field `key_names` at line 1 column 61"},
      {R"({"version":"v","actions":[{"name":"\u0074ransfer","type":"t"}]})",
       "invalid type: string \"transfer\", expected a borrowed string at line 1 column 49"},
      {R"({"version":"v","actions":[{"name":5,"type":"t"}]})",
       "invalid type: integer `5`, expected a borrowed string at line 1 column 35"},
      {R"({"version":"v","actions":[{"name":"Transfer","type":"t"}]})",
       "Name not properly normalized (given name: \"Transfer\", normalized: \".ransfer\") at line 1 column 44"},
      {R"({"version":"v","action_results":[{"name":"abcdefghijklmn","result_type":"t"}]})",
       "Name is longer than 13 characters: \"abcdefghijklmn\" at line 1 column 57"},
      {R"({"version":"v","variants":[{"name":"v","types":"int8"}]})",
       "invalid type: string \"int8\", expected a sequence at line 1 column 53"},
      {R"({"version":"v","ricardian_clauses":[{"id":"i"}]})", "missing field `body` at line 1 column 46"},
      // The error code is an unsigned 64-bit integer.
      {R"({"version":"v","error_messages":[{"error_code":-1,"error_msg":"m"}]})",
       "invalid value: integer `-1`, expected u64 at line 1 column 49"},
      {R"({"version":"v","error_messages":[{"error_code":1.5,"error_msg":"m"}]})",
       "invalid type: floating point `1.5`, expected u64 at line 1 column 50"},
      {R"({"version":"v","error_messages":[{"error_code":"5","error_msg":"m"}]})",
       "invalid type: string \"5\", expected u64 at line 1 column 50"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_error(c.text), c.message);
  }
}

TEST(ABIDefinitionRead, ObjectAndPositionalFormsAgree) {
  // The object form also lists abi_extensions, which has no slot in the positional form. The
  // positional order is version, types, structs, actions, tables, ricardian_clauses,
  // error_messages, variants and action_results.
  const std::string_view object_form = R"({
    "version": "eosio::abi/1.2",
    "types": [{"new_type_name": "account_name", "type": "name"}],
    "structs": [{"name": "transfer", "base": "b", "fields": [{"name": "from", "type": "account_name"}]}],
    "actions": [{"name": "transfer", "type": "transfer", "ricardian_contract": "rc"}],
    "tables": [{"name": "accounts", "type": "account", "index_type": "i64", "key_names": ["k"], "key_types": ["t"]}],
    "ricardian_clauses": [{"id": "i", "body": "b"}],
    "error_messages": [{"error_code": 18446744073709551615, "error_msg": "m"}],
    "abi_extensions": [],
    "variants": [{"name": "v", "types": ["int8", "string"]}],
    "action_results": [{"name": "transfer", "result_type": "uint8"}]
  })";
  const std::string_view positional_form = R"([
    "eosio::abi/1.2",
    [["account_name", "name"]],
    [["transfer", "b", [["from", "account_name"]]]],
    [["transfer", "transfer", "rc"]],
    [["accounts", "account", "i64", ["k"], ["t"]]],
    [["i", "b"]],
    [[18446744073709551615, "m"]],
    [["v", ["int8", "string"]]],
    [["transfer", "uint8"]]
  ])";
  // Both texts must produce identical members, including the nested Struct and Variant compared
  // through their debug forms.
  for (const std::string_view text : {object_form, positional_form}) {
    SCOPED_TRACE(text);
    auto read = ABIDefinition::from_str(text);
    ASSERT_TRUE(read.ok()) << full_error_message(read.error());
    const ABIDefinition& d = *read;
    EXPECT_EQ(d.version, "eosio::abi/1.2");
    ASSERT_EQ(d.types.size(), 1u);
    EXPECT_EQ(d.types[0].new_type_name, "account_name");
    EXPECT_EQ(d.types[0].type_, "name");
    ASSERT_EQ(d.structs.size(), 1u);
    EXPECT_EQ(d.structs[0].debug_string(),
              R"(Struct { name: "transfer", base: "b", fields: [Field { name: "from", type_: "account_name" }] })");
    ASSERT_EQ(d.actions.size(), 1u);
    EXPECT_EQ(d.actions[0].name, "transfer");
    EXPECT_EQ(d.actions[0].type_, "transfer");
    EXPECT_EQ(d.actions[0].ricardian_contract, "rc");
    ASSERT_EQ(d.tables.size(), 1u);
    EXPECT_EQ(d.tables[0].name, "accounts");
    EXPECT_EQ(d.tables[0].type_, "account");
    EXPECT_EQ(d.tables[0].index_type, "i64");
    EXPECT_EQ(d.tables[0].key_names, std::vector<std::string>{"k"});
    EXPECT_EQ(d.tables[0].key_types, std::vector<std::string>{"t"});
    ASSERT_EQ(d.ricardian_clauses.size(), 1u);
    EXPECT_EQ(d.ricardian_clauses[0].id, "i");
    EXPECT_EQ(d.ricardian_clauses[0].body, "b");
    ASSERT_EQ(d.error_messages.size(), 1u);
    EXPECT_EQ(d.error_messages[0].error_code, 18446744073709551615u);
    EXPECT_EQ(d.error_messages[0].error_msg, "m");
    ASSERT_EQ(d.variants.size(), 1u);
    EXPECT_EQ(d.variants[0].debug_string(), R"(Variant { name: "v", types: ["int8", "string"] })");
    ASSERT_EQ(d.action_results.size(), 1u);
    EXPECT_EQ(d.action_results[0].name, "transfer");
    EXPECT_EQ(d.action_results[0].result_type, "uint8");
  }
}

TEST(ABIDefinitionRead, DefaultsAndSkippedKeys) {
  // Only the version: every list empty, in both forms.
  for (const std::string_view text : {R"({"version": "anything"})", R"(["anything"])"}) {
    SCOPED_TRACE(text);
    auto d = ABIDefinition::from_str(text);
    ASSERT_TRUE(d.ok()) << full_error_message(d.error());
    EXPECT_EQ(d->version, "anything");
    EXPECT_TRUE(d->types.empty() && d->structs.empty() && d->actions.empty() && d->tables.empty() &&
                d->ricardian_clauses.empty() && d->error_messages.empty() && d->variants.empty() &&
                d->action_results.empty());
  }

  // Unlisted keys are skipped at every level, whatever their values and
  // however often they come; defaulted members take their defaults.
  auto d = ABIDefinition::from_str(R"({
    "abi_extensions": [{"deep": [1, {"x": [null, true, 2.5e3, "s"]}]}],
    "version": "v",
    "extra": 1, "extra": {"again": []},
    "structs": [{"fields": [{"type": "int8", "name": "a", "doc": "x"}], "name": "\u0074ransfer"}],
    "actions": [{"name": "go", "type": "t"}],
    "tables": [["accounts", "account", "i64", []], {"name": "stat", "type": "s", "key_names": []}],
    "variants": [{"name": "v"}]
  } )"
                                   "\r\n\t");
  ASSERT_TRUE(d.ok()) << full_error_message(d.error());
  ASSERT_EQ(d->structs.size(), 1u);
  EXPECT_EQ(d->structs[0].name, "transfer");
  EXPECT_EQ(d->structs[0].base, "");
  EXPECT_EQ(d->actions[0].ricardian_contract, "");
  ASSERT_EQ(d->tables.size(), 2u);
  EXPECT_TRUE(d->tables[0].key_types.empty());
  EXPECT_EQ(d->tables[1].index_type, "");
  EXPECT_TRUE(d->variants[0].types.empty());
}

TEST(ABIDefinitionRead, FromStrWrapsTheReadersError) {
  // The parser's message stays as the cause under an ABIError of kind JsonError, and
  // `full_error_message` joins the two with ": ".
  auto abi = ABI::from_str("{}");
  ASSERT_FALSE(abi.ok());
  EXPECT_EQ(abi.error().kind(), ABIError::Kind::JsonError);
  EXPECT_EQ(abi.error().message(), "cannot deserialize ABIDefinition from JSON");
  EXPECT_EQ(full_error_message(abi.error()),
            "cannot deserialize ABIDefinition from JSON: missing field `version` at line 1 column 2");
}

TEST(ABIDefinition, DebugForms) {
  // The debug forms write strings quoted, with embedded quotes and tabs escaped as \" and \t, and
  // lists in square brackets, including empty ones.
  const Field field{"from", "name"};
  EXPECT_EQ(field.debug_string(), R"(Field { name: "from", type_: "name" })");
  const Struct s{"say \"hi\"", "", {field, {"memo", "string$"}}};
  EXPECT_EQ(s.debug_string(),
            R"(Struct { name: "say \"hi\"", base: "", fields: [Field { name: "from", type_: "name" }, )"
            R"(Field { name: "memo", type_: "string$" }] })");
  EXPECT_EQ((Struct{"e", "b", {}}).debug_string(), R"(Struct { name: "e", base: "b", fields: [] })");
  EXPECT_EQ((Variant{"v", {"uint8", "string"}}).debug_string(), R"(Variant { name: "v", types: ["uint8", "string"] })");
  EXPECT_EQ((Variant{"tab\t", {}}).debug_string(), R"(Variant { name: "tab\t", types: [] })");
}

}  // namespace
}  // namespace pelk::abi
