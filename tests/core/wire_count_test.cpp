// The count of the bytes one exchange takes off the wire, fed with readings
// as the kernel gives them: each socket counts from its own start.

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "api/wire_count.hpp"

namespace pelk::api {
namespace {

struct Step {
  enum Kind { Open, Read, Close, Restart } kind;
  int socket = 0;
  std::optional<std::uint64_t> reading{};
};

struct Case {
  std::string_view name;
  std::vector<Step> steps;
  std::uint64_t total;
};

TEST(WireCount, EachSocketCountsFromItsOwnStart) {
  const Case kCases[] = {
      // A GET libcurl sends again on a new connection once the reused one
      // died: the old socket's reading is no start for the new one's.
      {"reused connection replaced",
       {{Step::Open, 5}, {Step::Read, 5, 900}, {Step::Restart}, {Step::Read, 5, 5000}, {Step::Close, 5, 5000},
        {Step::Open, 6}, {Step::Read, 6, 300}},
       300},
      {"socket closed during the exchange keeps its count",
       {{Step::Open, 5}, {Step::Read, 5, 100}, {Step::Close, 5, 250}, {Step::Open, 6}, {Step::Read, 6, 40}},
       290},
      {"socket closed without a last reading keeps what was read",
       {{Step::Open, 5}, {Step::Read, 5, 100}, {Step::Close, 5}}, 100},
      {"socket open before the exchange counts from its first reading in it",
       {{Step::Open, 5}, {Step::Read, 5, 7000}, {Step::Restart}, {Step::Read, 5, 7000}, {Step::Read, 5, 7300}},
       300},
      {"socket opened during the exchange counts from its first byte",
       {{Step::Restart}, {Step::Open, 5}, {Step::Read, 5, 1200}}, 1200},
      {"socket closed before its first reading in the exchange adds nothing",
       {{Step::Open, 5}, {Step::Read, 5, 9000}, {Step::Restart}, {Step::Close, 5, 9000}, {Step::Open, 6},
        {Step::Read, 6, 10}},
       10},
      {"attempts racing for a connection",
       {{Step::Open, 5}, {Step::Open, 6}, {Step::Close, 6, 0}, {Step::Read, 5, 500}}, 500},
      {"a new exchange forgets the closed sockets of the one before",
       {{Step::Open, 5}, {Step::Read, 5, 100}, {Step::Close, 5, 100}, {Step::Restart}}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WireCount count(8);
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case Step::Open: ASSERT_TRUE(count.opened(step.socket)); break;
        case Step::Read: count.read(step.socket, *step.reading); break;
        case Step::Close: count.closed(step.socket, step.reading); break;
        case Step::Restart: count.restart(); break;
      }
    }
    EXPECT_EQ(count.total(), c.total);
  }
}

TEST(WireCount, FollowsNoMoreSocketsThanItHasRoomFor) {
  WireCount count(2);
  EXPECT_TRUE(count.opened(5));
  EXPECT_TRUE(count.opened(6));
  EXPECT_FALSE(count.opened(7));
  count.closed(5, 0);
  EXPECT_TRUE(count.opened(7));
  ASSERT_EQ(count.sockets().size(), 2u);
  EXPECT_EQ(count.sockets()[0].socket, 6);
  EXPECT_EQ(count.sockets()[1].socket, 7);
}

}  // namespace
}  // namespace pelk::api
