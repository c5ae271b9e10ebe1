/*
 * Tests how an ABI is built from its JSON text or from an ABIDefinition, and what the built ABI
 * then knows. Build tests cover version checks, integrity faults with their exact messages and the
 * order in which checks win, alias loops through suffixes, and long alias chains. document,
 * build_error and build wrap member text into a version 1.1 document; build_error returns
 * "(built)" or the full message, and build expects success. Query tests cover is_type,
 * debug_string and the resolved graph the coders use, including holds_private_key. The last tests
 * cover redaction of keys in build errors and the display and debug forms of each ABIError kind.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "abi/resolved.hpp"
#include "pelk/abi/serializer.hpp"
#include "pelk/json/value.hpp"

namespace pelk::abi {
namespace {

// An ABI document with the given members after the version.
std::string document(std::string_view members) {
  // Empty members give a document with just the version. Otherwise a comma joins them, so members
  // must be inner object text without braces.
  std::string text = R"({"version": "eosio::abi/1.1")";
  if (!members.empty()) {
    text += ", ";
    text += members;
  }
  text += "}";
  return text;
}

// Returns "(built)" on success, so successes and failures can be compared in one string column.
std::string build_error(std::string_view members) {
  auto abi = ABI::from_str(document(members));
  if (abi.ok()) return "(built)";
  return full_error_message(abi.error());
}

// A build failure is recorded as a test failure, with its full message, before the value is taken.
ABI build(std::string_view members) {
  auto abi = ABI::from_str(document(members));
  EXPECT_TRUE(abi.ok()) << full_error_message(abi.error());
  return std::move(abi).value();
}

// Only the version's leading text is checked. Anything that starts like the accepted text up to
// and including "1." passes, even "1." alone or "1.9x". A missing dot, another major number, a
// case change or a leading space fails with a VersionError that quotes the text.
TEST(ABIBuild, VersionMustBeginWithTheOneDotPrefix) {
  struct Case {
    std::string_view version;
    bool accepted;
  };
  constexpr Case kCases[] = {
      {"eosio::abi/1.1", true}, {"eosio::abi/1.", true},  {"eosio::abi/1.9x", true},
      {"eosio::abi/2.0", false}, {"eosio::abi/1", false}, {"", false},
      {"EOSIO::abi/1.1", false}, {" eosio::abi/1.1", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.version);
    // from_definition is used so the version is the only member that is set.
    ABIDefinition definition;
    definition.version = c.version;
    auto abi = ABI::from_definition(definition);
    ASSERT_EQ(abi.ok(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(abi.error().kind(), ABIError::Kind::VersionError);
      EXPECT_EQ(full_error_message(abi.error()), "unsupported ABI version: \"" + std::string(c.version) + "\"");
    }
  }
}

// Each text must fail with the exact integrity message, so cases holding more than one fault also
// fix which check runs first.
TEST(ABIBuild, IntegrityFaults) {
  struct Case {
    std::string_view members;
    std::string_view message;
  };
  // When both typedefs and structs repeat, the typedef duplicate is reported, so typedefs are
  // checked first. A repeated alias with a real target is refused on insertion as already
  // existing. One whose target is unknown gets through insertion and is caught only by the later
  // duplicate check.
  const Case kCases[] = {
      // Duplicates, checked list by list once every table is filled.
      {R"("structs": [{"name": "a", "fields": []}, {"name": "a", "fields": []}])",
       "duplicate struct definition detected"},
      {R"("types": [{"new_type_name": "x", "type": "nothing"}, {"new_type_name": "x", "type": "nothing"}])",
       "duplicate type definition detected"},
      {R"("actions": [{"name": "go", "type": "int8"}, {"name": "go", "type": "int16"}])",
       "duplicate action definition detected"},
      {R"("tables": [["t", "int8", "", []], ["t", "int8", "", []]])", "duplicate table definition detected"},
      {R"("variants": [{"name": "v"}, {"name": "v"}])", "duplicate variants definition detected"},
      {R"("action_results": [{"name": "go", "result_type": "int8"}, {"name": "go", "result_type": "int8"}])",
       "duplicate action result definition detected"},
      {R"("types": [{"new_type_name": "x", "type": "nothing"}, {"new_type_name": "x", "type": "nothing"}],
          "structs": [{"name": "a", "fields": []}, {"name": "a", "fields": []}])",
       "duplicate type definition detected"},
      // An alias may not name a type that exists when it is inserted.
      {R"("types": [{"new_type_name": "x", "type": "int8"}, {"new_type_name": "x", "type": "int8"}])",
       "type already exists: `x`"},
      {R"("types": [{"new_type_name": "int8", "type": "int16"}])", "type already exists: `int8`"},
      {R"("types": [{"new_type_name": "name[]", "type": "int16"}])", "type already exists: `name[]`"},
      {R"("types": [{"new_type_name": "s?", "type": "int16"}], "structs": [{"name": "s", "fields": []}])",
       "type already exists: `s?`"},
      // Aliases.
      {R"("types": [{"new_type_name": "a", "type": "a"}])", "circular reference in type `a`"},
      {R"("types": [{"new_type_name": "a", "type": "b"}, {"new_type_name": "b", "type": "a"}])",
       "circular reference in type `a`"},
      {R"("types": [{"new_type_name": "x", "type": "a"}, {"new_type_name": "a", "type": "b"},
                    {"new_type_name": "b", "type": "a"}])",
       "circular reference in type `x`"},
      {R"("types": [{"new_type_name": "", "type": "int8"}])", "empty name in typedef"},
      {R"("types": [{"new_type_name": "x", "type": "nothing"}])", "invalid type used in typedef `nothing`"},
      {R"("types": [{"new_type_name": "x", "type": "int8$"}])", "invalid type used in typedef `int8$`"},
      // Structs.
      {R"("structs": [{"name": "", "fields": []}])", "empty name in struct definition"},
      {R"("structs": [{"name": "b", "base": "a", "fields": []}])", "invalid type used in 'b::base': `a`"},
      {R"("structs": [{"name": "c", "base": "b", "fields": []}, {"name": "b", "base": "a", "fields": []}])",
       "invalid type used in 'c::base': `a`"},
      {R"("structs": [{"name": "a", "base": "b", "fields": []}, {"name": "b", "base": "a", "fields": []}])",
       "circular reference in struct 'a'"},
      {R"("structs": [{"name": "a", "base": "a", "fields": []}])", "circular reference in struct 'a'"},
      {R"("structs": [{"name": "x", "base": "a", "fields": []}, {"name": "a", "base": "b", "fields": []},
                      {"name": "b", "base": "a", "fields": []}])",
       "circular reference in struct 'x'"},
      {R"("types": [{"new_type_name": "t", "type": "s"}],
          "structs": [{"name": "s", "fields": []}, {"name": "d", "base": "t", "fields": []}])",
       "invalid type used in 'd::base': `t`"},
      {R"("structs": [{"name": "d", "base": "v", "fields": []}], "variants": [{"name": "v", "types": []}])",
       "invalid type used in 'd::base': `v`"},
      {R"("structs": [{"name": "s", "fields": [{"name": "f", "type": "int8$$"}]}])",
       "invalid type used in field 's::f': `int8$$`"},
      {R"("structs": [{"name": "s", "fields": [{"name": "f", "type": "nothing[4]"}]}])",
       "invalid type used in field 's::f': `nothing[4]`"},
      {R"("structs": [{"name": "s", "fields": [{"name": "f", "type": "int8$[]"}]}])",
       "invalid type used in field 's::f': `int8$[]`"},
      // The struct's base is checked before its fields.
      {R"("structs": [{"name": "s", "base": "a", "fields": [{"name": "f", "type": "nothing"}]}])",
       "invalid type used in 's::base': `a`"},
      // Variants, actions, tables and action results.
      {R"("variants": [{"name": "", "types": []}])", "empty name in variant definition"},
      {R"("variants": [{"name": "v", "types": ["int8", "nothing"]}])", "invalid type `nothing` used in variant 'v'"},
      {R"("variants": [{"name": "v", "types": ["int8$"]}])", "invalid type `int8$` used in variant 'v'"},
      {R"("actions": [{"name": "go", "type": "nothing"}])", "invalid type `nothing` used in action 'go'"},
      {R"("tables": [{"name": "accounts", "type": "nothing", "key_names": []}])",
       "invalid type `nothing` used in table 'accounts'"},
      {R"("action_results": [{"name": "go", "result_type": "nothing"}])",
       "invalid type `nothing` used in action result 'go'"},
      // Actions, tables and action results do not name types.
      {R"("actions": [{"name": "go", "type": "int8"}], "tables": [{"name": "t", "type": "go", "key_names": []}])",
       "invalid type `go` used in table 't'"},
      // An earlier pass wins: the alias fault, though the struct comes first in the text.
      {R"("structs": [{"name": "s", "fields": [{"name": "f", "type": "nothing"}]}],
          "types": [{"new_type_name": "x", "type": "nothing"}])",
       "invalid type used in typedef `nothing`"},
      {R"("variants": [{"name": "v", "types": ["nothing"]}],
          "structs": [{"name": "s", "fields": [{"name": "f", "type": "nothing"}]}])",
       "invalid type used in field 's::f': `nothing`"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.members);
    EXPECT_EQ(build_error(c.members), "integrity error: " + std::string(c.message));
  }
}

// A private key given in the place of a name, a type or the version is not
// quoted; a public key is.
TEST(ABIBuild, MessagesShowNoPrivateKeyOfTheABIText) {
  const std::string pub = "PUB_K1_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5BoDq63";
  const std::string wif = "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3";
  // Three private forms are tried: a WIF text, a PVT_ text, and the WIF text behind a three-letter
  // public-key prefix, which must still be hidden.
  const std::string keys[] = {wif, "PVT_K1_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzMqUt3V", "EOS" + wif};
  // The text with each "KEY" replaced.
  const auto with = [](std::string text, const std::string& replacement) {
    for (std::size_t at = text.find("KEY"); at != std::string::npos; at = text.find("KEY", at + replacement.size())) {
      text.replace(at, 3, replacement);
    }
    return text;
  };
  struct Case {
    std::string text;
    std::string message;  // with a private key in the place of each "KEY"
  };
  // The version case is a whole document with no other members; the others go through document.
  const Case kCases[] = {
      {R"({"version": "KEY"})", "unsupported ABI version: \"<redacted>\""},
      {document(R"("types": [{"new_type_name": "KEY", "type": "int8"}, {"new_type_name": "KEY", "type": "int8"}])"),
       "integrity error: type already exists: `<redacted>`"},
      {document(R"("types": [{"new_type_name": "KEY", "type": "KEY"}])"),
       "integrity error: circular reference in type `<redacted>`"},
      {document(R"("types": [{"new_type_name": "x", "type": "KEY"}])"),
       "integrity error: invalid type used in typedef `<redacted>`"},
      {document(R"("structs": [{"name": "s", "base": "KEY", "fields": []}])"),
       "integrity error: invalid type used in 's::base': `<redacted>`"},
      {document(R"("structs": [{"name": "KEY", "base": "KEY", "fields": []}])"),
       "integrity error: circular reference in struct '<redacted>'"},
      {document(R"("structs": [{"name": "s", "fields": [{"name": "f", "type": "KEY"}]}])"),
       "integrity error: invalid type used in field 's::f': `<redacted>`"},
      // The field's name joined to its struct's is hidden as one text.
      {document(R"("structs": [{"name": "s", "fields": [{"name": "KEY", "type": "nothing"}]}])"),
       "integrity error: invalid type used in field '<redacted>': `nothing`"},
      {document(R"("variants": [{"name": "v", "types": ["KEY"]}])"),
       "integrity error: invalid type `<redacted>` used in variant 'v'"},
      {document(R"("variants": [{"name": "KEY", "types": ["nothing"]}])"),
       "integrity error: invalid type `nothing` used in variant '<redacted>'"},
      {document(R"("actions": [{"name": "go", "type": "KEY"}])"),
       "integrity error: invalid type `<redacted>` used in action 'go'"},
  };
  // Each private form must give the same message with <redacted>, and the debug form must not
  // contain the inside of the key.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    for (const std::string& key : keys) {
      auto abi = ABI::from_str(with(c.text, key));
      ASSERT_FALSE(abi.ok());
      EXPECT_EQ(full_error_message(abi.error()), c.message);
      EXPECT_EQ(abi.error().debug_string().find(key.substr(10, 12)), std::string::npos);
    }
    // The public key builds the same failing document and must be quoted plainly, never redacted.
    auto abi = ABI::from_str(with(c.text, pub));
    ASSERT_FALSE(abi.ok());
    const std::string message = full_error_message(abi.error());
    EXPECT_NE(message.find(pub), std::string::npos) << message;
    EXPECT_EQ(message.find("<redacted>"), std::string::npos) << message;
  }
}

// Alias loops through suffixes, which would otherwise make type lookups
// and the coders' resolution run forever, are reported as loops.
TEST(ABIBuild, AliasLoopsThroughSuffixesEnd) {
  struct Case {
    std::string_view members;
    std::string_view message;
  };
  // Suffixes are removed as the loop is followed: a targets a[], whose element is a again, and a[]
  // targets a on the same principle.
  const Case kCases[] = {
      {R"("types": [{"new_type_name": "a", "type": "a[]"}])", "circular reference in type `a`"},
      {R"("types": [{"new_type_name": "a", "type": "a?"}])", "circular reference in type `a`"},
      {R"("types": [{"new_type_name": "a", "type": "b[]"}, {"new_type_name": "b", "type": "a?"}])",
       "circular reference in type `a`"},
      {R"("types": [{"new_type_name": "a", "type": "b[4]"}, {"new_type_name": "b", "type": "c"},
                    {"new_type_name": "c", "type": "a[]?"}])",
       "circular reference in type `a`"},
      // A variant of the same name does not make the loop a type.
      {R"("types": [{"new_type_name": "a", "type": "a[]"}], "variants": [{"name": "a", "types": ["int8"]}])",
       "circular reference in type `a`"},
      // The loop is met while aliases are still being inserted: "a" and "a[]"
      // are asked about before validation runs.
      {R"("types": [{"new_type_name": "a", "type": "b"}, {"new_type_name": "b", "type": "a"},
                    {"new_type_name": "a", "type": "int8"}])",
       "duplicate type definition detected"},
      {R"("types": [{"new_type_name": "a", "type": "b"}, {"new_type_name": "b", "type": "a"},
                    {"new_type_name": "a[]", "type": "int8"}])",
       "circular reference in type `a`"},
      // Whole-text aliases are followed as the coders follow them: this one
      // loops only when "x[]" is read as "x".
      {R"("types": [{"new_type_name": "x[]", "type": "int8"}, {"new_type_name": "x", "type": "y"},
                    {"new_type_name": "y", "type": "x[]"}])",
       "invalid type used in typedef `y`"},
  };
  // Every loop is reported as a circular reference rather than left to hang a later lookup.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.members);
    EXPECT_EQ(build_error(c.members), "integrity error: " + std::string(c.message));
  }
}

// While aliases are inserted, each is asked about against the ABI as built
// so far: an answer remembered for one alias must follow the insertions and
// replacements after it.
TEST(ABIBuild, AliasAnswersFollowLaterInsertions) {
  struct Case {
    std::string_view types;
    std::string_view message;
  };
  const Case kCases[] = {
      // "x" becomes a type when "y", its target, is inserted after it.
      {R"({"new_type_name": "x", "type": "y"}, {"new_type_name": "y", "type": "uint8"},
          {"new_type_name": "x[]", "type": "int8"})",
       "type already exists: `x[]`"},
      // ... or when its own target is replaced by one that is a type.
      {R"({"new_type_name": "x", "type": "nothing"}, {"new_type_name": "x", "type": "uint8"},
          {"new_type_name": "x?", "type": "int8"})",
       "type already exists: `x?`"},
      // ... through a chain of aliases inserted before the end it leads to.
      {R"({"new_type_name": "a", "type": "b[]"}, {"new_type_name": "b", "type": "c?"},
          {"new_type_name": "c", "type": "d[2]"}, {"new_type_name": "d", "type": "s"},
          {"new_type_name": "a[]?", "type": "int8"})",
       "type already exists: `a[]?`"},
      // ... or out of a loop that a replacement breaks.
      {R"({"new_type_name": "a", "type": "b"}, {"new_type_name": "b", "type": "a[]"},
          {"new_type_name": "a", "type": "s"}, {"new_type_name": "b?", "type": "int8"})",
       "type already exists: `b?`"},
      // A target replaced by one that is no type leaves the alias no type.
      {R"({"new_type_name": "x", "type": "y"}, {"new_type_name": "x", "type": "nothing"},
          {"new_type_name": "y", "type": "s"}, {"new_type_name": "x[]", "type": "int8"})",
       "duplicate type definition detected"},
      // An alias whose name has suffixes is never looked up by name.
      {R"({"new_type_name": "z[]", "type": "uint8"}, {"new_type_name": "z[]", "type": "nothing"},
          {"new_type_name": "w", "type": "z[]"})",
       "duplicate type definition detected"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.types);
    // Each list comes after a struct s, so s is a real type that the aliases can lead to.
    const std::string members =
        R"("structs": [{"name": "s", "fields": []}], "types": [)" + std::string(c.types) + "]";
    EXPECT_EQ(build_error(members), "integrity error: " + std::string(c.message));
  }
}

// Aliases that lead into long chains or loops are asked about once each, not
// once per link: a loop followed by 100,000 aliases named after it, and a
// 100,000-long chain given twice, are refused as faulty at the cost of their
// length; a valid chain of 100,000 builds, and each of its aliases is a type.
TEST(ABIBuild, LongAliasChainsCostTheirLength) {
  constexpr std::size_t kCount = 100'000;
  // Each entry ends with a comma; the types lambda removes the last one.
  const auto alias = [](std::string_view name, std::string_view type) {
    return R"({"new_type_name": ")" + std::string(name) + R"(", "type": ")" + std::string(type) + R"("},)";
  };
  const auto link = [](std::size_t i) { return "t" + std::to_string(i); };
  // The two-alias loop is followed by kCount aliases named a[0], a[1] and on up. Without
  // remembered answers, each of them would walk the loop again.
  std::string loop = alias("a", "b") + alias("b", "a");
  for (std::size_t i = 0; i < kCount; ++i) loop += alias("a[" + std::to_string(i) + "]", "uint8");
  std::string chain;
  // This chain ends at nothing, so every link is invalid. Given twice, every name repeats with an
  // unknown target, which reaches the duplicate check rather than an already-exists fault.
  for (std::size_t i = 0; i < kCount; ++i) chain += alias(link(i), i + 1 < kCount ? link(i + 1) : "nothing");
  std::string valid;
  // This chain ends at uint8, so every link resolves.
  for (std::size_t i = 0; i < kCount; ++i) valid += alias(link(i), i + 1 < kCount ? link(i + 1) : "uint8");
  // pop_back drops the trailing comma from the last alias.
  const auto types = [](std::string list) {
    list.pop_back();
    return R"("types": [)" + list + "]";
  };
  EXPECT_EQ(build_error(types(loop)), "integrity error: circular reference in type `a`");
  EXPECT_EQ(build_error(types(chain + chain)), "integrity error: duplicate type definition detected");
  const ABI abi = build(types(valid));
  std::size_t types_found = 0;
  // Each is_type call on a link with [] appended must follow the chain; adding the bools counts
  // the hits.
  for (std::size_t i = 0; i < kCount; ++i) types_found += abi.is_type(link(i) + "[]");
  EXPECT_EQ(types_found, kCount);
  // The first link resolves through all kCount links to uint8.
  EXPECT_EQ(find_resolved(abi, link(0))->rtype.text(), "uint8");
}

TEST(ABIBuild, AcceptedShapes) {
  // Each text must build. The comments mark shapes that look faulty but are allowed.
  const std::string_view kMembers[] = {
      "",
      // An alias named like a variant: variants are not known yet when
      // aliases are inserted.
      R"("types": [{"new_type_name": "v", "type": "int8"}], "variants": [{"name": "v", "types": ["string"]}])",
      // An alias whose name only looks like a suffixed type of an unknown name.
      R"("types": [{"new_type_name": "zz[]", "type": "int8"}])",
      R"("structs": [{"name": "s", "fields": [{"name": "f", "type": "int8$"}, {"name": "g", "type": "int8?$"}]}])",
      R"("structs": [{"name": "s", "fields": [{"name": "f", "type": "int8[4]"}, {"name": "g", "type": "s[]?"}]}])",
      R"("variants": [{"name": "v", "types": []}])",
      // Repeated field names are not checked.
      R"("structs": [{"name": "s", "fields": [{"name": "f", "type": "int8"}, {"name": "f", "type": "int8"}]}])",
      // A deep but finite chain of aliases and bases.
      R"("types": [{"new_type_name": "a", "type": "b[]"}, {"new_type_name": "b", "type": "c?"},
                   {"new_type_name": "c", "type": "s"}],
         "structs": [{"name": "s", "base": "t", "fields": [{"name": "f", "type": "a"}]},
                     {"name": "t", "base": "u", "fields": []}, {"name": "u", "fields": []}])",
  };
  for (const std::string_view members : kMembers) {
    SCOPED_TRACE(members);
    EXPECT_EQ(build_error(members), "(built)");
  }
}

TEST(ABIBuild, FromDefinitionBuildsWhatFromStrReads) {
  // Version 1.2 is accepted by the prefix rule. The tables are set directly, and from_definition
  // must build them as from_str would.
  ABIDefinition definition;
  definition.version = "eosio::abi/1.2";
  definition.types = {{"account_name", "name"}};
  definition.structs = {{"transfer", "", {{"from", "account_name"}, {"memo", "string$"}}}};
  definition.actions = {{Name::from_str("transfer").value(), "transfer", "ricardian"}};
  definition.variants = {{"v", {"transfer", "int8"}}};
  auto abi = ABI::from_definition(definition);
  ASSERT_TRUE(abi.ok()) << full_error_message(abi.error());
  EXPECT_EQ(abi->typedefs().size(), 1u);
  EXPECT_EQ(*abi->typedefs().find("account_name"), "name");
  EXPECT_EQ(abi->structs().find("transfer")->fields.size(), 2u);
  EXPECT_EQ(*abi->actions().find(Name::from_str("transfer").value()), "transfer");
  EXPECT_EQ(abi->variants().find("v")->types.size(), 2u);
  // v is found only among the variants, not the structs.
  EXPECT_EQ(abi->structs().find("v"), nullptr);
  EXPECT_TRUE(abi->validate().ok());
  // The definition was only read.
  EXPECT_EQ(definition.structs[0].name, "transfer");
  EXPECT_EQ(definition.actions[0].ricardian_contract, "ricardian");
}

// Built-in names with any stack of [], ? and [N] suffixes are types, even in an empty ABI, and so
// is a doubled optional, because is_type applies no nesting rule. A size before the name, a $
// suffix, wrong case, empty text, a trailing space and a bare suffix are not types.
TEST(ABIIsType, OfAnEmptyABI) {
  const ABI abi = build("");
  for (const std::string_view type : {"uint64", "uint64[]", "uint64?[]", "uint64[3]", "uint64[]??", "[4]int8"}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(abi.is_type(type), type != "[4]int8");
  }
  for (const std::string_view type : {"uint64$", "UINT64", "", "[]", "uint64 ", "[4]"}) {
    SCOPED_TRACE(type);
    EXPECT_FALSE(abi.is_type(type));
  }
}

// is_type follows aliases (a to b[] to uint8) and knows struct and variant names, with or without
// suffixes. Action names are not types, and $ is never accepted.
TEST(ABIIsType, FollowsAliasesAndKnowsRecords) {
  const ABI abi = build(R"(
    "types": [{"new_type_name": "a", "type": "b[]"}, {"new_type_name": "b", "type": "uint8"}],
    "structs": [{"name": "s", "fields": []}],
    "actions": [{"name": "go", "type": "s"}],
    "variants": [{"name": "v", "types": ["s", "a"]}])");
  for (const std::string_view type : {"a", "a[]?", "b", "s", "s[2]", "v", "v?"}) {
    SCOPED_TRACE(type);
    EXPECT_TRUE(abi.is_type(type));
  }
  for (const std::string_view type : {"go", "a$", "c", "s$"}) {
    SCOPED_TRACE(type);
    EXPECT_FALSE(abi.is_type(type));
  }
}

// debug_string lists six tables in a fixed order. Action, table and action-result keys print
// unquoted, while typedef, struct and variant keys are quoted.
TEST(ABIDebug, ListsTheSixTables) {
  const ABI abi = build(R"(
    "types": [{"new_type_name": "account_name", "type": "name"}],
    "structs": [{"name": "pair", "base": "", "fields": [{"name": "a", "type": "account_name"}]}],
    "actions": [{"name": "go", "type": "pair"}])");
  EXPECT_EQ(abi.debug_string(),
            R"(ABI { typedefs: {"account_name": "name"}, structs: {"pair": Struct { name: "pair", base: "", )"
            R"(fields: [Field { name: "a", type_: "account_name" }] }}, actions: {go: "pair"}, tables: {}, )"
            R"(variants: {}, action_results: {} })");
  EXPECT_EQ(build("").debug_string(),
            "ABI { typedefs: {}, structs: {}, actions: {}, tables: {}, variants: {}, action_results: {} }");
  const ABI more = build(R"(
    "tables": [{"name": "t", "type": "v", "key_names": []}], "variants": [{"name": "v", "types": ["int8"]}],
    "action_results": [{"name": "a", "result_type": "int8"}, {"name": "b", "result_type": "v"}])");
  EXPECT_EQ(more.debug_string(),
            R"(ABI { typedefs: {}, structs: {}, actions: {}, tables: {t: "v"}, )"
            R"(variants: {"v": Variant { name: "v", types: ["int8"] }}, action_results: {a: "int8", b: "v"} })");
}

using Kind = ResolvedType::Kind;
using Nesting = ResolvedType::Nesting;

// find_resolved returns the stored node for a type text. The node records its kind, its name as
// written, its rtype (the text after following aliases), its ftype (the element or underlying
// text) and a nesting verdict. amount goes through quantity to uint64, so its kind is Builtin and
// both rtype and ftype are uint64. For opt, rtype keeps the optional and ftype drops it.
TEST(ABIResolved, TypeExpressionsAsTheCodersSeeThem) {
  const ABI abi = build(R"(
    "types": [{"new_type_name": "opt", "type": "int8?"}, {"new_type_name": "amount", "type": "quantity"},
              {"new_type_name": "quantity", "type": "uint64"}, {"new_type_name": "v", "type": "int16"}],
    "structs": [{"name": "s", "fields": [
      {"name": "a", "type": "int8"}, {"name": "b", "type": "int8[]"}, {"name": "c", "type": "int8?"},
      {"name": "d", "type": "s[]"}, {"name": "e", "type": "s?"}, {"name": "f", "type": "opt[]"},
      {"name": "g", "type": "int8[4]"}, {"name": "h", "type": "amount"}, {"name": "i", "type": "w"},
      {"name": "j", "type": "int8??"}, {"name": "k", "type": "int8?[]"}, {"name": "l", "type": "v"},
      {"name": "m", "type": "name$"}]}],
    "variants": [{"name": "v", "types": ["string"]}, {"name": "w", "types": ["int8", "s"]}])");
  struct Case {
    std::string_view type;
    Kind kind;
    std::string_view rtype;
    std::string_view ftype;
    Nesting nesting;
  };
  constexpr Case kCases[] = {
      {"int8", Kind::Builtin, "int8", "int8", Nesting::Valid},
      {"int8[]", Kind::BuiltinArray, "int8[]", "int8", Nesting::Valid},
      {"int8?", Kind::BuiltinOptional, "int8?", "int8", Nesting::Valid},
      {"s[]", Kind::Array, "s[]", "s", Nesting::Valid},
      {"s?", Kind::Optional, "s?", "s", Nesting::Valid},
      // Nested through an alias, so the nesting check does not see it.
      {"opt[]", Kind::Array, "opt[]", "opt", Nesting::Valid},
      {"opt", Kind::BuiltinOptional, "int8?", "int8", Nesting::Valid},
      {"int8[4]", Kind::SizedArray, "int8[4]", "int8", Nesting::Valid},
      {"amount", Kind::Builtin, "uint64", "uint64", Nesting::Valid},
      {"w", Kind::Variant, "w", "w", Nesting::Valid},
      {"s", Kind::Struct, "s", "s", Nesting::Valid},
      {"int8??", Kind::Optional, "int8??", "int8?", Nesting::InvalidOptional},
      {"int8?[]", Kind::Array, "int8?[]", "int8?", Nesting::InvalidArray},
      // An alias comes before a variant of the same name.
      {"v", Kind::Builtin, "int16", "int16", Nesting::Valid},
      {"name", Kind::Builtin, "name", "name", Nesting::Valid},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.type);
    const ResolvedType* r = find_resolved(abi, c.type);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, c.kind);
    EXPECT_EQ(r->name.text(), c.type);
    EXPECT_EQ(r->rtype.text(), c.rtype);
    EXPECT_EQ(r->ftype.text(), c.ftype);
    EXPECT_EQ(r->nesting, c.nesting);
  }

  // Nodes share pointers: a struct node, array elements and variant alternatives all point into
  // one graph, so s[]'s element is s's own node.
  const ResolvedStruct* s = resolved_struct(abi, "s");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(find_resolved(abi, "s")->struct_, s);
  EXPECT_EQ(find_resolved(abi, "int8[]")->builtin, AntelopeType::Int8);
  EXPECT_EQ(find_resolved(abi, "int8[]")->element, find_resolved(abi, "int8"));
  EXPECT_EQ(find_resolved(abi, "s[]")->element->struct_, s);
  EXPECT_EQ(find_resolved(abi, "opt[]")->element, find_resolved(abi, "opt"));
  EXPECT_EQ(find_resolved(abi, "int8??")->element->kind, Kind::BuiltinOptional);
  EXPECT_EQ(find_resolved(abi, "int8[4]")->size, 4u);
  EXPECT_EQ(find_resolved(abi, "int8[4]")->element->kind, Kind::Builtin);
  EXPECT_EQ(find_resolved(abi, "w")->variant, resolved_variant(abi, "w"));

  // s has thirteen fields. m, at index 12, carries $ in its text, and its resolved node is the
  // plain name type without the extension.
  ASSERT_EQ(s->fields.size(), 13u);
  EXPECT_EQ(s->base, nullptr);
  EXPECT_EQ(s->base_type, nullptr);
  const ResolvedField& last = s->fields[12];
  EXPECT_EQ(last.name, "m");
  EXPECT_EQ(last.type.text(), "name$");
  EXPECT_TRUE(last.is_binary_extension());
  EXPECT_EQ(last.resolved, find_resolved(abi, "name"));
  EXPECT_TRUE(s->fields[2].is_optional());
  // A recursive type is a graph: the struct's array field leads back to it.
  EXPECT_EQ(s->fields[3].resolved->element->struct_, s);

  const ResolvedVariant* w = resolved_variant(abi, "w");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->alternatives.size(), 2u);
  EXPECT_EQ(w->alternatives[1].type.text(), "s");
  EXPECT_EQ(w->alternatives[1].resolved->struct_, s);
  // position gives an alternative's index, or nullopt for a type that is not listed.
  EXPECT_EQ(w->position("s"), 1u);
  EXPECT_EQ(w->position("int16"), std::nullopt);
}

// A field type with hundreds of thousands of suffixes builds, and resolves
// into one node per level: resolving walks the text once, where looking each
// level up afresh costs the square of its length.
TEST(ABIResolved, LongSuffixChainsResolveLevelByLevel) {
  struct Case {
    std::string_view suffix;
    std::size_t count;
    Kind kind;
  };
  constexpr Case kCases[] = {
      {"?", 200'000, Kind::Optional},
      {"[]", 200'000, Kind::Array},
      {"[1]", 200'000, Kind::SizedArray},
      {"[]?[7]", 100'000, Kind::SizedArray},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.suffix);
    // The type text is uint8 followed by count copies of suffix.
    std::string type = "uint8";
    for (std::size_t i = 0; i < c.count; ++i) type += c.suffix;
    const ABI abi = build(R"("structs": [{"name": "s", "fields": [{"name": "f", "type": ")" + type + R"("}]}])");
    EXPECT_TRUE(abi.is_type(type));
    const ResolvedType* node = find_resolved(abi, type);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->kind, c.kind);
    std::size_t levels = 0;
    // levels counts element links down to uint8. The suffix "[]?[7]" adds three levels per copy,
    // hence the factor of 3 below.
    for (; node->element != nullptr; node = node->element) ++levels;
    EXPECT_EQ(node->kind, Kind::Builtin);
    EXPECT_EQ(node->rtype.text(), "uint8");
    EXPECT_EQ(levels, c.count * (c.suffix.size() == 6 ? 3 : 1));
  }
}

TEST(ABIResolved, BasesAndNamesTheABINeverMentions) {
  // The base d names is defined after d, and still resolves.
  const ABI abi = build(R"(
    "structs": [{"name": "d", "base": "s", "fields": [{"name": "b", "type": "uint16"}]},
                {"name": "s", "fields": [{"name": "a", "type": "int8"}]}])");
  const ResolvedStruct* d = resolved_struct(abi, "d");
  const ResolvedStruct* s = resolved_struct(abi, "s");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->name(), "d");
  EXPECT_EQ(d->base, s);
  EXPECT_EQ(d->base_type->struct_, s);
  EXPECT_EQ(s->base, nullptr);

  // A text the ABI never mentions has no stored node but is resolved on demand into the caller's
  // ResolvedScratch. A mentioned text resolves to the stored node itself.
  ResolvedScratch scratch;
  EXPECT_EQ(find_resolved(abi, "d[]?"), nullptr);
  const ResolvedType& made = resolve(abi, "d[]?", scratch);
  EXPECT_EQ(made.kind, Kind::Optional);
  EXPECT_EQ(made.element->kind, Kind::Array);
  EXPECT_EQ(made.element->element->struct_, d);
  EXPECT_EQ(&resolve(abi, "d", scratch), find_resolved(abi, "d"));

  // Unknown names and $ texts resolve to Unknown nodes rather than failing; the extension case
  // also carries an InvalidExtension verdict.
  const ResolvedType& unknown = resolve(abi, "nothing", scratch);
  EXPECT_EQ(unknown.kind, Kind::Unknown);
  EXPECT_EQ(unknown.rtype.text(), "nothing");
  const ResolvedType& extension = resolve(abi, "int8$", scratch);
  EXPECT_EQ(extension.kind, Kind::Unknown);
  EXPECT_EQ(extension.nesting, Nesting::InvalidExtension);
  const ResolvedType& builtin = resolve(abi, "uint128[]", scratch);
  EXPECT_EQ(builtin.kind, Kind::BuiltinArray);
  EXPECT_EQ(builtin.builtin, AntelopeType::Uint128);
  // A sized-array suffix need not end the text.
  const ResolvedType& sized = resolve(abi, "int8[70000000000000000000]x", scratch);
  EXPECT_EQ(sized.kind, Kind::SizedArray);
  EXPECT_EQ(sized.size, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(sized.ftype.text(), "int8");
}

// Whether a type may hold a private key is known from the ABI's build on,
// through every way types contain each other: suffixes, aliases, fields,
// bases, variant alternatives and recursion, and for names the ABI never
// mentions too.
TEST(ABIResolved, KnowsWhichTypesMayHoldAPrivateKey) {
  // secret aliases private_key. leaf holds it as an optional, derived through its base, v through
  // a sized array of derived, and a and b through their mutual recursion. loop refers only to
  // itself and a name, plain holds a public key and loop, and w holds a string and plain, so none
  // of those three may hold a key.
  const ABI abi = build(R"(
    "types": [{"new_type_name": "secret", "type": "private_key"}],
    "structs": [{"name": "leaf", "fields": [{"name": "k", "type": "secret?"}]},
                {"name": "derived", "base": "leaf", "fields": []},
                {"name": "a", "fields": [{"name": "next", "type": "b[]"}]},
                {"name": "b", "fields": [{"name": "back", "type": "a?"}, {"name": "v", "type": "v"}]},
                {"name": "loop", "fields": [{"name": "self", "type": "loop[]"}, {"name": "n", "type": "name"}]},
                {"name": "plain", "fields": [{"name": "p", "type": "public_key"}, {"name": "l", "type": "loop"}]}],
    "variants": [{"name": "v", "types": ["uint8", "derived[2]"]},
                 {"name": "w", "types": ["string", "plain"]}])");
  struct Case {
    std::string_view type;
    bool holds;
  };
  constexpr Case kCases[] = {
      {"private_key", true}, {"secret", true},  {"leaf", true},      {"derived", true}, {"derived[2]", true},
      {"v", true},           {"a", true},       {"b", true},         {"b[]", true},     {"a?", true},
      {"loop", false},       {"loop[]", false}, {"public_key", false}, {"plain", false}, {"w", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.type);
    const ResolvedType* r = find_resolved(abi, c.type);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->holds_private_key, c.holds);
  }
  EXPECT_TRUE(resolved_struct(abi, "derived")->holds_private_key);
  EXPECT_TRUE(resolved_struct(abi, "a")->holds_private_key);
  EXPECT_FALSE(resolved_struct(abi, "loop")->holds_private_key);
  EXPECT_TRUE(resolved_variant(abi, "v")->holds_private_key);
  EXPECT_FALSE(resolved_variant(abi, "w")->holds_private_key);

  // Texts built on demand get the same answer at every level of their element chain as their
  // innermost type. nothing[] is unknown, so it holds no key.
  ResolvedScratch scratch;
  for (const Case& c : {Case{"a[]?[3]", true}, Case{"secret[]", true}, Case{"private_key??", true},
                        Case{"w[]?", false}, Case{"nothing[]", false}}) {
    SCOPED_TRACE(c.type);
    ASSERT_EQ(find_resolved(abi, c.type), nullptr);
    for (const ResolvedType* r = &resolve(abi, c.type, scratch); r != nullptr; r = r->element) {
      EXPECT_EQ(r->holds_private_key, c.holds) << r->name.text();
    }
  }
}

// The copy outlives abi yet returns the same ResolvedStruct pointer, so copies share the resolved
// graph. The graph, its cycle and its definition pointer stay valid after the source is destroyed.
TEST(ABIResolved, CopiesShareTheResolvedForms) {
  std::optional<ABI> copy;
  const ResolvedStruct* s = nullptr;
  {
    const ABI abi = build(R"("structs": [{"name": "s", "fields": [{"name": "a", "type": "s[]"}]}])");
    s = resolved_struct(abi, "s");
    copy.emplace(abi);
  }
  EXPECT_EQ(resolved_struct(*copy, "s"), s);
  EXPECT_EQ(s->fields[0].resolved->element->struct_, s);
  EXPECT_EQ(s->definition->name, "s");
}

// Each ABIError kind has a display message and a debug form. A cause is appended after a colon in
// the display text and appears as a quoted source in the debug text; values print as JSON in one
// and as tagged debug text in the other.
TEST(ABIError, MessagesAndDebugForms) {
  struct Case {
    ABIError error;
    std::string_view full_message;
    std::string_view debug;
  };
  const Case kCases[] = {
      {ABIError::deserialize_error("array item", SerializeError::invalid_bool()),
       "cannot deserialize array item from stream: cannot parse bool from stream",
       R"(DeserializeError { what: "array item", source: "cannot parse bool from stream" })"},
      {ABIError::version_error("eosio::abi/2.0"), "unsupported ABI version: \"eosio::abi/2.0\"",
       R"(VersionError { version: "eosio::abi/2.0" })"},
      {ABIError::integrity_error("empty name in typedef"), "integrity error: empty name in typedef",
       R"(IntegrityError { message: "empty name in typedef" })"},
      {ABIError::encode_error("unknown ABI type: `x`"), "encode error: unknown ABI type: `x`",
       R"(EncodeError { message: "unknown ABI type: `x`" })"},
      {ABIError::decode_error("deserialized invalid tag 2 for variant v"),
       "decode error: deserialized invalid tag 2 for variant v",
       R"(DecodeError { message: "deserialized invalid tag 2 for variant v" })"},
      {ABIError::json_error(make_cause(TextError("missing field `version` at line 1 column 2"))),
       "cannot deserialize ABIDefinition from JSON: missing field `version` at line 1 column 2",
       R"(JsonError { source: "missing field `version` at line 1 column 2" })"},
      {ABIError::unknown_abi("EOSIO"), "unknown ABI with name: 'EOSIO'", R"(UnknownABIError { name: "EOSIO" })"},
      {ABIError::variant_conversion_error(json::Value(std::uint64_t{300}), make_cause(TextError("out of range"))),
       "cannot convert variant to AntelopeValue: 300: out of range",
       R"(VariantConversionError { v: Number(300), source: "out of range" })"},
      {ABIError::incompatible_variant_types("int8[]", json::Value(json::Object())),
       "cannot convert given variant {} to Antelope type \"int8[]\"",
       R"(IncompatibleVariantTypes { typename: "int8[]", value: Object {} })"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.debug);
    EXPECT_EQ(full_error_message(c.error), c.full_message);
    EXPECT_EQ(c.error.debug_string(), c.debug);
  }
}

}  // namespace
}  // namespace pelk::abi
