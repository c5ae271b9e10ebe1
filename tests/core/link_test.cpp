/*
 * Checks two failure paths of the chain layer: linking a transaction to a node that cannot be
 * reached, and pushing an action whose contract has no ABI in the registry. A failed link must
 * leave the transaction's reference block, expiration and client as they were. A failed push must
 * log exactly one debug event, which quotes the actor, contract, action and data, before it
 * refuses.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "capture_sink.hpp"
#include "chain_support.hpp"
#include "pelk/chain/push.hpp"
#include "pelk/chain/signed_transaction.hpp"
#include "pelk/chain/transaction.hpp"

namespace pelk::chain {
namespace {

using test::full_message_of;
using test::json_of;

// Nothing listens on port 1 of the loopback address.
constexpr std::string_view kUnreachable = "http://127.0.0.1:1";

// Meant only for texts known to be valid names, as all of those used here are.
Name name_of(std::string_view text) { return Name::from_str(text).value(); }

TEST(Link, AnUnreachableNodeChangesNothingAndShowsTheClientTextThrice) {
  Transaction tx;
  tx.ref_block_num = 7;
  tx.expiration = TimePointSec(9);
  tx.chain_id = Checksum256::from_hex(test::kChainId).value();
  const auto earlier = api::APIClient::create("http://earlier");
  tx.client = earlier;

  auto linked = tx.link(api::APIClient::create(kUnreachable));
  ASSERT_FALSE(linked.ok());
  EXPECT_EQ(linked.error().kind(), TransactionError::Kind::NetworkError);
  const std::string full = full_error_message(linked.error());
  const std::string head = "network error: cannot get chain info\ndetails: ";
  ASSERT_EQ(full.substr(0, head.size()), head) << full;
  // The full message is the head, then the client text three times joined by two ": " separators,
  // so its length is head + 3T + 4; with the 46-byte head and a client text of 20 bytes, a total
  // of 110 gives (110 − 46 − 4) / 3 = 20.
  const std::string client_text = full.substr(head.size(), (full.size() - head.size() - 4) / 3);
  EXPECT_EQ(client_text.substr(0, 4), "io: ") << full;
  EXPECT_EQ(full, head + client_text + ": " + client_text + ": " + client_text);

  // A failed link leaves no partial state: the fields set before the call keep their values.
  EXPECT_EQ(tx.ref_block_num, 7);
  EXPECT_EQ(tx.expiration, TimePointSec(9));
  EXPECT_EQ(tx.client, earlier);
}

TEST(PushAction, AnActionWithoutARegistryABIFailsBeforeAnyRequest) {
  pelk::test::CaptureSink sink(diag::Level::Debug);
  auto pushed = push_action(api::APIClient::create(kUnreachable), name_of("alice"), PrivateKey::eosio_dev().value(),
                            name_of("nosuch"), name_of("transfer"), json_of(R"({"memo":"a\"b"})"));
  ASSERT_FALSE(pushed.ok());
  EXPECT_EQ(pushed.error().kind(), TransactionError::Kind::InvalidAction);
  EXPECT_EQ(full_error_message(pushed.error()), "invalid action: ABI error: unknown ABI with name: 'nosuch'");
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].name, "event pelk/src/chain:183");
  EXPECT_EQ(sink.events[0].target, "pelk::chain");
  EXPECT_EQ(sink.events[0].level, diag::Level::Debug);
  // The memo's escaped quote survives in the logged message, so the action data are shown as JSON
  // text.
  EXPECT_EQ(sink.events[0].fields.at("message"), R"(PUSH ACTION: alice nosuch transfer {"memo":"a\"b"})");
}

}  // namespace
}  // namespace pelk::chain
