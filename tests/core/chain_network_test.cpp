// Linking, sending and the one-shot push against the local test server.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "capture_sink.hpp"
#include "chain_support.hpp"
#include "http_test_server.hpp"
#include "pelk/chain/push.hpp"
#include "pelk/chain/signed_transaction.hpp"
#include "pelk/chain/transaction.hpp"
#include "pelk/json/writer.hpp"

namespace pelk::chain {
namespace {

using pelk::testing::ProxyEnvironment;
using pelk::testing::SharedServerTest;
using pelk::testing::TestServer;
using test::full_message_of;
using test::json_of;

// These are the two node endpoints scripted here: linking reads chain info, and sending posts the
// signed transaction.
constexpr std::string_view kInfoPath = "/v1/chain/get_info";
constexpr std::string_view kPushPath = "/v1/chain/push_transaction";

// Bytes 0-3 hold the block number 0x00010203, bytes 8-11 the prefix.
constexpr std::string_view kBlockId = "00010203ffffffff040506070000000000000000000000000000000000000000";

// Builds a get_info reply from raw JSON fragments. Callers pass quoted strings for valid fields,
// and other JSON such as a number or null to break one.
std::string info_json(std::string_view block_id, std::string_view chain_id, std::string_view head_block_time) {
  return R"({"server_version":"x","last_irreversible_block_id":)" + std::string(block_id) +
         R"(,"chain_id":)" + std::string(chain_id) + R"(,"head_block_time":)" + std::string(head_block_time) + "}";
}

// Wraps text in JSON quotes without escaping, so it suits only text with no quote or backslash.
std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The default reply: the block id, the shared chain id, and a head block time 120 seconds before
// the expected expiration.
const std::string kGoodInfo = info_json(quoted(kBlockId), quoted(test::kChainId), R"("2024-01-01T00:00:00.000")");

// value() is taken unchecked, since every name passed here is a valid literal.
Name name_of(std::string_view text) { return Name::from_str(text).value(); }

class ChainNetworkTest : public SharedServerTest<> {
 protected:
  // Each test starts with well-formed chain info; tests that need another reply script over it.
  void SetUp() override { server_.script(kInfoPath, {.body = kGoodInfo}); }

  // The transfer in a transaction of its own, unlinked.
  static Transaction transfer_transaction() {
    Transaction tx;
    tx.actions.push_back(Action::from_json(json_of(test::transfer_action_json())).value());
    return tx;
  }

  // Each request the server received, as "METHOD target" in arrival order, so tests check both
  // which calls were made and how many.
  std::vector<std::string> request_lines() {
    std::vector<std::string> out;
    for (const auto& r : server_.requests()) out.push_back(r.method + " " + r.target);
    return out;
  }

  ProxyEnvironment no_proxy_;
  TestServer& server_ = server();
  // server_ is declared before client_, so it is bound before its url is read here.
  std::shared_ptr<const api::APIClient> client_ = api::APIClient::create(server_.url());
};

TEST_F(ChainNetworkTest, LinkTakesTheReferenceBlockChainIdExpirationAndClient) {
  Transaction tx = transfer_transaction();
  ASSERT_TRUE(tx.link(client_).ok());
  // The low 16 bits of block number 0x00010203 give 0x0203. Bytes 8 to 11 of the id, 04 05 06 07,
  // read little-endian, give 0x07060504.
  EXPECT_EQ(tx.ref_block_num, 0x0203);
  EXPECT_EQ(tx.ref_block_prefix, 0x07060504u);
  // The expiration is the head block time 00:00:00 plus 120 seconds.
  EXPECT_EQ(tx.expiration.to_string(), "2024-01-01T00:02:00.000");
  EXPECT_EQ(tx.chain_id->to_hex(), test::kChainId);
  EXPECT_EQ(tx.client, client_);
  // With the link filled in, the packed form matches the hand-worked encoding.
  EXPECT_EQ(tx.packed().to_hex(), test::kPackedTransaction);
  // Linking makes exactly one request.
  EXPECT_EQ(request_lines(), std::vector<std::string>{"GET /v1/chain/get_info"});
}

TEST_F(ChainNetworkTest, LinkFailureLeavesWhatTheEarlierStepsStored) {
  // What a failed link leaves behind. Everything means no field changed. ReferenceBlockNew means
  // only the block number and prefix were replaced. ChainIdNew means the chain id was replaced as
  // well.
  enum class Kept { Everything, ReferenceBlockNew, ChainIdNew };
  struct Case {
    int status;
    std::string body;
    std::string message;
    Kept kept;
  };
  const std::string block = quoted(kBlockId);
  const std::string chain = quoted(test::kChainId);
  // The cases follow the order in which link fills the fields. A bad status or block id stops
  // before anything is stored. A bad chain id stops after the reference block is stored. A bad
  // head block time stops after the chain id is stored. A chain id shaped like a private key shows
  // as <redacted> in the message.
  const Case kCases[] = {
      {500, R"({"error":"x"})",
       "network error: cannot get chain info\ndetails: http status: 500 - error: \"x\": "
       "http status: 500 - error: \"x\"",
       Kept::Everything},
      {200, "[]", "Nodeos error: chain info 'last_irreversible_block_id' is not a string", Kept::Everything},
      {200, info_json("5", chain, "\"2024-01-01T00:00:00\""),
       "Nodeos error: chain info 'last_irreversible_block_id' is not a string", Kept::Everything},
      {200, info_json("\"0001\"", chain, "\"2024-01-01T00:00:00\""),
       "Nodeos error: chain info 'last_irreversible_block_id' is not an hex value", Kept::Everything},
      {200, info_json(block, "null", "\"2024-01-01T00:00:00\""), "Nodeos error: chain info 'chain_id' is not a string",
       Kept::ReferenceBlockNew},
      {200, info_json(block, "\"zz\"", "\"2024-01-01T00:00:00\""),
       "invalid chain id: zz: " + HexError::invalid_character(U'z', 0).message(), Kept::ReferenceBlockNew},
      // The node's text is quoted through the private-key rule.
      {200, info_json(block, "\"5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3\"", "\"2024-01-01T00:00:00\""),
       "invalid chain id: <redacted>: " + HexError::odd_length().message(), Kept::ReferenceBlockNew},
      {200, info_json(block, chain, "[]"), "Nodeos error: chain info 'head_block_time' is not a string",
       Kept::ChainIdNew},
      {200, info_json(block, chain, "\"yesterday\""),
       "cannot parse date/time: " + TimePointSec::from_str("yesterday").error().message(), Kept::ChainIdNew},
      // The expiration would pass the last second a TimePointSec holds.
      {200, info_json(block, chain, "\"2106-02-07T06:26:16\""),
       "Nodeos error: chain info 'head_block_time' is too late for an expiration", Kept::ChainIdNew},
  };
  // Prior values that a failed link must leave alone in every field it had not reached yet.
  const auto earlier_client = api::APIClient::create("http://earlier");
  const auto earlier_chain = Checksum256::from_hex(std::string(64, '1')).value();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.body);
    server_.script(kInfoPath, {.status = c.status, .body = c.body});
    Transaction tx;
    tx.ref_block_num = 1;
    tx.ref_block_prefix = 2;
    tx.expiration = TimePointSec(3);
    tx.chain_id = earlier_chain;
    tx.client = earlier_client;
    // link is given client_, yet the client field keeps earlier_client in every case; the client
    // is set only when linking succeeds, as the first test shows.
    EXPECT_EQ(full_message_of(tx.link(client_)), c.message);
    const bool new_block = c.kept != Kept::Everything;
    EXPECT_EQ(tx.ref_block_num, new_block ? 0x0203 : 1);
    EXPECT_EQ(tx.ref_block_prefix, new_block ? 0x07060504u : 2u);
    EXPECT_EQ(tx.chain_id->to_hex(), c.kept == Kept::ChainIdNew ? test::kChainId : earlier_chain.to_hex());
    // A failed link never changes the expiration, even when the head block time parsed but was too
    // late.
    EXPECT_EQ(tx.expiration, TimePointSec(3));
    EXPECT_EQ(tx.client, earlier_client);
  }
}

// 2106-02-07T06:26:15 plus 120 seconds is 06:28:15, the second that 0xffffffff holds; one second
// later gives the too-late case above.
TEST_F(ChainNetworkTest, TheLastHeadBlockTimeThatExpiresInRange) {
  server_.script(kInfoPath, {.body = info_json(quoted(kBlockId), quoted(test::kChainId), "\"2106-02-07T06:26:15\"")});
  Transaction tx;
  ASSERT_TRUE(tx.link(client_).ok());
  EXPECT_EQ(tx.expiration, TimePointSec(0xffffffff));
}

TEST_F(ChainNetworkTest, AnUnreachableNodeShowsTheClientTextThrice) {
  // A port that nothing listens on makes the connection get refused.
  const std::string url = "http://127.0.0.1:" + std::to_string(pelk::testing::unused_port());
  Transaction tx;
  // The client's text appears after "details:" and then twice more through the chained causes.
  EXPECT_EQ(full_message_of(tx.link(api::APIClient::create(url))),
            "network error: cannot get chain info\ndetails: io: Connection refused: io: Connection refused: "
            "io: Connection refused");
  // Nothing is stored when the very first request fails.
  EXPECT_EQ(tx.client, nullptr);
  EXPECT_FALSE(tx.chain_id.has_value());
}

TEST_F(ChainNetworkTest, SigningNeedsOnlyTheChainIdAndSendingTheClient) {
  // A head block time of 5 is not a string, so link fails after storing the reference block and
  // chain id; the chain id alone is enough to sign.
  server_.script(kInfoPath, {.body = info_json(quoted(kBlockId), quoted(test::kChainId), "5")});
  Transaction tx = transfer_transaction();
  EXPECT_FALSE(tx.link(client_).ok());
  auto signed_tx = tx.sign(PrivateKey::eosio_dev().value());
  ASSERT_TRUE(signed_tx.ok()) << full_message_of(signed_tx);
  // With no client stored, send fails without a request, as the single logged request shows.
  EXPECT_EQ(full_message_of(signed_tx->send()), "unlinked transaction: cannot send transaction");
  EXPECT_EQ(request_lines(), std::vector<std::string>{"GET /v1/chain/get_info"});
}

TEST_F(ChainNetworkTest, SendPostsTheSignedTransactionAndJudgesTheStatus) {
  Transaction tx = transfer_transaction();
  ASSERT_TRUE(tx.link(client_).ok());
  const SignedTransaction signed_tx = tx.sign(PrivateKey::eosio_dev().value()).value();
  // The snapshot keeps the client of the moment it was signed.
  tx.client = nullptr;

  server_.script(kPushPath, {.body = R"({"transaction_id":"ab"})"});
  // send still reaches the server even though tx.client is now null.
  auto accepted = signed_tx.send();
  ASSERT_TRUE(accepted.ok()) << full_message_of(accepted);
  EXPECT_EQ(json::to_string(*accepted), R"({"transaction_id":"ab"})");
  const auto requests = server_.requests();
  // Two requests: the get_info from link and this push.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].method + " " + requests[1].target, "POST /v1/chain/push_transaction");
  // The posted body is exactly the JSON form of the signed transaction.
  EXPECT_EQ(json_of(requests[1].body), json::to_value(signed_tx));

  // The error message embeds this same JSON text, so it is built once for the expectations below.
  const std::string body = json::to_json_string(signed_tx);
  server_.script(kPushPath, {.status = 500, .body = R"({"error":{"code":3}})"});
  // send judges the status and turns a 500 into a network error, while send_unchecked below
  // returns the node's body as it is.
  EXPECT_EQ(full_message_of(signed_tx.send()),
            "network error: Could not push transaction: " + body +
                "\ndetails: http status: 500 - error: {\"code\":3}: http status: 500 - error: {\"code\":3}");
  auto unchecked = signed_tx.send_unchecked();
  ASSERT_TRUE(unchecked.ok()) << full_message_of(unchecked);
  EXPECT_EQ(json::to_string(*unchecked), R"({"error":{"code":3}})");

  // A body that is no JSON fails either way.
  server_.script(kPushPath, {.status = 502, .body = "<html></html>"});
  // The JSON parse error text appears three times: after "details:" and twice through the chained
  // causes.
  const std::string json_text = "json: expected value at line 1 column 1";
  const std::string failed = "network error: Could not push transaction: " + body + "\ndetails: " + json_text + ": " +
                             json_text + ": " + json_text;
  EXPECT_EQ(full_message_of(signed_tx.send()), failed);
  EXPECT_EQ(full_message_of(signed_tx.send_unchecked()), failed);
}

class PushActionTest : public ChainNetworkTest {
 protected:
  // Pushes the standard transfer as alice with the given key. It makes a get_info request and then
  // the push, as the tests below show.
  Result<void, TransactionError> push(const PrivateKey& key) {
    return push_action(client_, name_of("alice"), key, name_of("eosio.token"), name_of("transfer"),
                       json_of(test::kTransferArgs));
  }

  // No event and no error text shows the key in any of its forms.
  static void expect_no_trace_of(const PrivateKey& key, const std::string& text) {
    // Both the key's text form and the hex of its raw bytes are searched for.
    for (const std::string& form : {key.to_string(), to_hex(key.data())}) {
      EXPECT_EQ(text.find(form), std::string::npos) << text;
    }
  }

  PrivateKey key_ = PrivateKey::eosio_dev().value();
};

TEST_F(PushActionTest, ProcessedTransactionLogsItsConsole) {
  server_.script(kPushPath,
                 {.body = R"({"transaction_id":"ab","processed":{"action_traces":[{"console":"hi","inline_traces":[]}]}})"});
  // Declared after the fixture is set up, so it captures only the push below.
  pelk::test::CaptureSink sink(diag::Level::Trace);
  auto pushed = push(key_);
  ASSERT_TRUE(pushed.ok()) << full_error_message(pushed.error());

  // The link, then the signed transfer: its packed form and its signature.
  EXPECT_EQ(request_lines(),
            (std::vector<std::string>{"GET /v1/chain/get_info", "POST /v1/chain/push_transaction"}));
  const json::Value body = json_of(server_.requests()[1].body);
  const json::Object& members = *body.as_object();
  // The packed transaction equals the hand-worked one, so the link produced the same reference
  // block and expiration as before.
  EXPECT_EQ(*members.find("packed_trx"), json::Value(test::kPackedTransaction));
  const std::string_view signature = *members.find("signatures")->as_array()->at(0).as_string();
  // Recovering the signer from the signature over the expected digest must yield the development
  // public key.
  EXPECT_EQ(test::signer_of(Signature::from_str(signature).value(), Checksum256::from_hex(test::kDigest).value()),
            test::kDevPublicKeyHex);

  // Keeps only pelk::chain events, as level and name in emission order.
  std::vector<std::string> events;
  for (const auto& e : sink.events) {
    if (e.target != "pelk::chain") continue;
    events.push_back(std::string(diag::level_name(e.level)) + " " + e.name);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"DEBUG event pelk/src/chain:183", "TRACE event pelk/src/chain:120",
                                              "DEBUG event pelk/src/chain:105", "DEBUG event pelk/src/chain:110"}));
  // The whole capture, events and spans alike, must not contain the key.
  expect_no_trace_of(key_, sink.all_text());
}

TEST_F(PushActionTest, RefusalsAndBrokenReplies) {
  struct Case {
    int status;
    std::string_view body;
    std::string_view start;  // of the full error message
    TransactionError::Kind kind;
  };
  // The status alone does not decide the kind. A 500 with a node error body becomes NodeosError,
  // and so does a 200 whose trace lacks its fields; only a body that is not JSON becomes
  // NetworkError.
  constexpr Case kCases[] = {
      // A refusal with an error status is judged by its content.
      {500, R"({"code":500,"error":{"what":"W","details":[{"message":"M"}]}})", "Nodeos error: \"W\"\n\"M\"",
       TransactionError::Kind::NodeosError},
      {200, R"({"processed":{"action_traces":[{}]}})", "Nodeos error: malformed trace",
       TransactionError::Kind::NodeosError},
      {502, "<html></html>", "network error: Could not push transaction: {\"signatures\":[\"SIG_K1_",
       TransactionError::Kind::NetworkError},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.body);
    server_.script(kPushPath, {.status = c.status, .body = std::string(c.body)});
    auto pushed = push(key_);
    ASSERT_FALSE(pushed.ok());
    EXPECT_EQ(pushed.error().kind(), c.kind);
    const std::string message = full_error_message(pushed.error());
    // Only the start is compared, because the rest of the message holds the whole signed
    // transaction.
    EXPECT_EQ(message.substr(0, c.start.size()), c.start) << message;
    expect_no_trace_of(key_, message);
  }
}

TEST_F(PushActionTest, AKeyThatCannotSignStopsBeforeThePush) {
  // The same key bytes under another key type; signing with it fails.
  const PrivateKey r1 = PrivateKey::from_data(KeyType::R1, key_.data());
  pelk::test::CaptureSink sink(diag::Level::Trace);
  auto pushed = push(r1);
  ASSERT_FALSE(pushed.ok());
  EXPECT_EQ(pushed.error().kind(), TransactionError::Kind::Signing);
  // The link still ran, but no push followed the failed signing.
  EXPECT_EQ(request_lines(), std::vector<std::string>{"GET /v1/chain/get_info"});
  // The key must show in neither the message, nor the debug string, nor any captured event.
  expect_no_trace_of(r1, full_error_message(pushed.error()) + pushed.error().debug_string() + sink.all_text());
}

TEST_F(PushActionTest, AnActionThatCannotBeEncodedFailsBeforeAnyRequest) {
  pelk::test::CaptureSink sink(diag::Level::Debug);
  // An unknown contract account makes the action data impossible to encode.
  auto pushed = push_action(client_, name_of("alice"), key_, name_of("nosuch"), name_of("transfer"),
                            json_of(R"({"memo":"a\"b"})"));
  ASSERT_FALSE(pushed.ok());
  EXPECT_EQ(pushed.error().kind(), TransactionError::Kind::InvalidAction);
  EXPECT_EQ(full_error_message(pushed.error()), "invalid action: ABI error: unknown ABI with name: 'nosuch'");
  // Encoding comes before linking, so not even get_info is requested.
  EXPECT_TRUE(server_.requests().empty());
  // At Debug level only the opening PUSH ACTION event is recorded, and the trace-level event of
  // the earlier test is filtered out.
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].name, "event pelk/src/chain:183");
  EXPECT_EQ(sink.events[0].target, "pelk::chain");
  EXPECT_EQ(sink.events[0].level, diag::Level::Debug);
  // The arguments are written as JSON, with the embedded quote escaped.
  EXPECT_EQ(sink.events[0].fields.at("message"), R"(PUSH ACTION: alice nosuch transfer {"memo":"a\"b"})");
}

TEST_F(PushActionTest, TheEventShowsNoPrivateKeyInTheArguments) {
  pelk::test::CaptureSink sink(diag::Level::Debug);
  // A memo whose text has the form of a private key.
  auto pushed = push_action(client_, name_of("alice"), key_, name_of("nosuch"), name_of("transfer"),
                            json_of(R"({"memo":"5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3"})"));
  ASSERT_FALSE(pushed.ok());
  ASSERT_EQ(sink.events.size(), 1u);
  // Only the memo's value is replaced; the key names and the rest of the line stay as written.
  EXPECT_EQ(sink.events[0].fields.at("message"), R"(PUSH ACTION: alice nosuch transfer {"memo":"<redacted>"})");
}

}  // namespace
}  // namespace pelk::chain
