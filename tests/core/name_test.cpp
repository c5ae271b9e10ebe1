#include <gtest/gtest.h>

#include "pelk/types/name.hpp"

TEST(Name, Smoke) {
  auto n = pelk::Name::from_str("eosio.token");
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(n->value(), 0x5530ea033482a600u);
}
