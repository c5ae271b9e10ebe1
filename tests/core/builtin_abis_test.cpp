/*
 * Checks that builtin_abis yields four entries in a fixed key order, each text at an exact length.
 */
#include <gtest/gtest.h>

#include "pelk/abi/builtin.hpp"

namespace pelk::abi {
namespace {

TEST(BuiltinAbis, AreCarriedWholeInRegistryOrder) {
  const auto abis = builtin_abis();
  ASSERT_EQ(abis.size(), 4u);
  const std::string_view keys[] = {"eosio", "eosio.token", "core.vaulta", "transaction"};
  const std::size_t sizes[] = {92033, 5473, 28802, 3012};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(keys[i]);
    EXPECT_EQ(abis[i].key, keys[i]);
    EXPECT_EQ(abis[i].text.size(), sizes[i]);
    // A leading brace and a trailing newline, together with the size, show that nothing was
    // trimmed at either end.
    EXPECT_EQ(abis[i].text.front(), '{');
    EXPECT_EQ(abis[i].text.back(), '\n');
  }
}

}  // namespace
}  // namespace pelk::abi
