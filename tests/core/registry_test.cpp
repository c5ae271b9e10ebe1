/*
 * Checks the built-in ABI registry: the four documents it serves and the sizes of their
 * definitions, that each document parses on its own, and that every struct field and variant
 * alternative resolves to a known, validly nested type. It also checks that repeated lookups
 * return one shared object and that keys match exactly. The counts in the first test fix the
 * contents of the documents, so editing any document means updating that table.
 */
#include <gtest/gtest.h>

#include <string>

#include "abi/resolved.hpp"
#include "pelk/abi/builtin.hpp"
#include "pelk/abi/registry.hpp"

namespace pelk::abi {
namespace {

TEST(Registry, HoldsTheFourBuiltInABIs) {
  struct Case {
    std::string_view name;
    std::size_t typedefs, structs, fields, actions, tables, variants, action_results;
  };
  constexpr Case kCases[] = {
      {"eosio", 3, 149, 467, 91, 36, 2, 11},
      {"eosio.token", 0, 10, 25, 8, 2, 0, 0},
      {"core.vaulta", 0, 53, 146, 44, 4, 0, 0},
      {"transaction", 3, 5, 17, 0, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto abi = get_abi(c.name);
    ASSERT_TRUE(abi.ok()) << full_error_message(abi.error());
    EXPECT_EQ((*abi)->typedefs().size(), c.typedefs);
    EXPECT_EQ((*abi)->structs().size(), c.structs);
    std::size_t fields = 0;
    // The field count is a sum over all structs, so it changes when any struct gains or loses a
    // field, even if the number of structs stays the same.
    for (const auto& entry : (*abi)->structs()) fields += entry.value.fields.size();
    EXPECT_EQ(fields, c.fields);
    EXPECT_EQ((*abi)->actions().size(), c.actions);
    EXPECT_EQ((*abi)->tables().size(), c.tables);
    EXPECT_EQ((*abi)->variants().size(), c.variants);
    EXPECT_EQ((*abi)->action_results().size(), c.action_results);
  }
}

TEST(Registry, EachDocumentBuildsOnItsOwn) {
  // The registry has no error path for its documents, so check them here.
  for (const BuiltinAbi& builtin : builtin_abis()) {
    SCOPED_TRACE(builtin.key);
    auto abi = ABI::from_str(builtin.text);
    EXPECT_TRUE(abi.ok()) << full_error_message(abi.error());
  }
}

TEST(Registry, EveryFieldAndAlternativeResolvesToACodableType) {
  for (const BuiltinAbi& builtin : builtin_abis()) {
    SCOPED_TRACE(builtin.key);
    const auto abi = get_abi(builtin.key).value();
    for (const auto& [name, definition] : abi->structs()) {
      const ResolvedStruct* s = resolved_struct(*abi, name);
      ASSERT_NE(s, nullptr);
      // The resolved struct must keep one entry per declared field.
      ASSERT_EQ(s->fields.size(), definition.fields.size());
      for (const ResolvedField& field : s->fields) {
        SCOPED_TRACE(name + "::" + std::string(field.name));
        EXPECT_NE(field.resolved->kind, ResolvedType::Kind::Unknown);
        EXPECT_EQ(field.resolved->nesting, ResolvedType::Nesting::Valid);
      }
    }
    for (const auto& [name, definition] : abi->variants()) {
      for (const ResolvedAlternative& alternative : resolved_variant(*abi, name)->alternatives) {
        EXPECT_NE(alternative.resolved->kind, ResolvedType::Kind::Unknown);
      }
    }
  }
  // A base, an alias of an array and an alias of a variant in "eosio".
  const auto eosio = get_abi("eosio").value();
  // A resolved struct refers to its base by pointer, so equality here means both lookups yield the
  // same resolved object.
  EXPECT_EQ(resolved_struct(*eosio, "eosio_global_state")->base, resolved_struct(*eosio, "blockchain_parameters"));
  EXPECT_EQ(find_resolved(*eosio, "getpeerkeys_res_t")->kind, ResolvedType::Kind::Array);
  EXPECT_EQ(find_resolved(*eosio, "block_signing_authority")->kind, ResolvedType::Kind::Variant);
}

TEST(Registry, LookupsShareOneObject) {
  auto first = get_abi("eosio");
  auto second = get_abi("eosio");
  ASSERT_TRUE(first.ok() && second.ok());
  // Repeated lookups of one key hand out the same object, and another key gives a different one.
  EXPECT_EQ(first->get(), second->get());
  EXPECT_NE(get_abi("eosio.token")->get(), first->get());
}

TEST(Registry, KeysMatchByteForByte) {
  // There is no trimming, case folding, prefix matching or stopping at a NUL. A trailing space, a
  // missing last letter or an embedded zero byte each make the key unknown, and the error quotes
  // the name exactly as given.
  const std::string kNames[] = {"EOSIO", "eosio.token ", " eosio", "", "eosio.msig", "transactio",
                                std::string("eosio\0", 6)};
  for (const std::string& name : kNames) {
    SCOPED_TRACE(name);
    auto abi = get_abi(name);
    ASSERT_FALSE(abi.ok());
    EXPECT_EQ(abi.error().kind(), ABIError::Kind::UnknownABIError);
    EXPECT_EQ(full_error_message(abi.error()), "unknown ABI with name: '" + name + "'");
  }
}

}  // namespace
}  // namespace pelk::abi
