#include "pelk/json/member_index.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "std_hash_collisions.hpp"

namespace {

using pelk::json::MemberIndex;
using pelk::json::Object;
using pelk::json::Value;

// Keys that a fixed, known hash maps to one value come from outside (a
// node's reply, a caller's mapping): an index on that hash would place each
// key past all those before it, and building the object would take time
// quadratic in its size. Each key given twice keeps its first place and takes
// its second value.
TEST(MemberIndex, KeysCollidingInStdHashSpreadOverTheIndex) {
  const std::vector<std::string> keys = pelk::test::std_hash_collisions(1024);
  const std::size_t shared = std::hash<std::string_view>()(keys.front());
  for (const std::string& key : keys) ASSERT_EQ(std::hash<std::string_view>()(key), shared) << key;

  Object object;
  MemberIndex index;
  for (const std::uint64_t round : {0, 1}) {
    for (std::uint64_t i = 0; i < keys.size(); ++i) {
      object.insert(std::string_view(keys[i]), Value(round * keys.size() + i), index);
    }
  }

  // Hashes that spread leave no run of taken slots near this long in a
  // table at most half full.
  EXPECT_LT(index.longest_probe(), 128u);
  ASSERT_EQ(object.size(), keys.size());
  std::uint64_t i = 0;
  for (const auto& member : object) {
    EXPECT_EQ(member.key, keys[i]);
    EXPECT_EQ(member.value, Value(keys.size() + i));
    ++i;
  }
}

}  // namespace
