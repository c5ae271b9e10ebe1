#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "chain_support.hpp"
#include "pelk/chain/signed_transaction.hpp"
#include "pelk/chain/transaction.hpp"
#include "pelk/json/writer.hpp"

namespace pelk::chain {
namespace {

using test::full_message_of;
using test::json_of;
using test::kDevPublicKeyHex;
using test::signer_of;

Transaction transaction_of(std::string_view json) {
  auto tx = Transaction::from_json(json_of(json));
  EXPECT_TRUE(tx.ok()) << full_message_of(tx);
  return tx.ok() ? std::move(tx).value() : Transaction();
}

Transaction linked_by_hand() {
  Transaction tx = transaction_of(test::transaction_json());
  tx.chain_id = Checksum256::from_hex(test::kChainId).value();
  return tx;
}

TEST(Transaction, DefaultForms) {
  const Transaction tx;
  Bytes packed;
  tx.to_bin(packed);
  EXPECT_EQ(packed.to_hex(), std::string(32, '0'));
  EXPECT_EQ(json::to_json_string(tx),
            R"({"expiration":"1970-01-01T00:00:00.000","ref_block_num":0,"ref_block_prefix":0,)"
            R"("max_net_usage_words":0,"max_cpu_usage_ms":0,"delay_sec":0,"context_free_actions":[],"actions":[],)"
            R"("transaction_extensions":[]})");
  EXPECT_EQ(tx.debug_string(),
            "Transaction { expiration: TimePointSec(0), ref_block_num: 0, ref_block_prefix: 0, "
            "max_net_usage_words: VarUint32(0), max_cpu_usage_ms: 0, delay_sec: VarUint32(0), "
            "context_free_actions: [], actions: [], transaction_extensions: [], chain_id: None, client: None }");
}

TEST(Transaction, EveryMemberInEveryForm) {
  const Transaction tx = transaction_of(
      R"({"transaction_extensions":[[1,"0a0b"],[65535,""]],"delay_sec":"7","max_cpu_usage_ms":"0x10",)"
      R"("max_net_usage_words":300,"ref_block_prefix":4294967295,"ref_block_num":65535,)"
      R"("expiration":"2106-02-07T06:28:15","context_free_actions":[{"account":"a","name":"b","authorization":[],"data":"01"}],)"
      R"("actions":[]})");
  Bytes packed;
  tx.to_bin(packed);
  // u32, u16, u32, varuint32 300, u8, varuint32 7, one action, none, two extensions.
  EXPECT_EQ(packed.to_hex(),
            "ffffffff" "ffff" "ffffffff" "ac02" "10" "07"
            "01" "0000000000000030" "0000000000000038" "00" "0101"
            "00"
            "02" "0100" "020a0b" "ffff" "00");
  EXPECT_EQ(json::to_json_string(tx),
            R"({"expiration":"2106-02-07T06:28:15.000","ref_block_num":65535,"ref_block_prefix":4294967295,)"
            R"("max_net_usage_words":300,"max_cpu_usage_ms":16,"delay_sec":7,)"
            R"("context_free_actions":[{"account":"a","name":"b","authorization":[],"data":"01"}],"actions":[],)"
            R"("transaction_extensions":[[1,"0a0b"],[65535,""]]})");
  EXPECT_EQ(tx.debug_string(),
            "Transaction { expiration: TimePointSec(4294967295), ref_block_num: 65535, ref_block_prefix: 4294967295, "
            "max_net_usage_words: VarUint32(300), max_cpu_usage_ms: 16, delay_sec: VarUint32(7), "
            "context_free_actions: [Action(a::b [] data=01)], actions: [], "
            "transaction_extensions: [(1, Bytes([10, 11])), (65535, Bytes([]))], chain_id: None, client: None }");
}

TEST(Transaction, FromJsonFailures) {
  struct Case {
    std::string_view json;
    std::string_view message;
  };
  const Case kCases[] = {
      {"[]", "cannot convert field to required target type: cannot convert given variant [] to type \"object\""},
      {R"({"ref_block_num":65536})",
       "cannot convert field to required target type: integer out of range: cannot fit 65536 in a `u16`: out of range integral type conversion attempted"},
      {R"({"expiration":5})",
       "cannot convert field to required target type: cannot convert given variant 5 to type \"&str\""},
      {R"({"expiration":"2024-13-01T00:00:00"})", "cannot parse date/time: input is out of range"},
      {R"({"actions":{}})",
       "invalid action: Invalid value: cannot create Vec<Action> from JSON value that is not an array"},
      {R"({"context_free_actions":[{"account":"a","name":"b","authorization":[],"data":""},{"account":1}]})",
       "invalid action: Cannot convert action['account'] to str, actual type: Number(1)"},
      {R"({"chain_id":"00"})", "unknown field: 'chain_id'"},
      // Neither quotes a private key.
      {R"({"5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3":1})", "unknown field: '<redacted>'"},
      {R"({"actions":[{"account":["5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3"]}]})",
       "invalid action: Cannot convert action['account'] to str, actual type: Array [String(\"<redacted>\")]"},
      {R"({"client":null})", "unknown field: 'client'"},
      // Members are taken in the object's order: the first bad one is reported.
      {R"({"bogus":1,"ref_block_num":65536})", "unknown field: 'bogus'"},
      {R"({"delay_sec":-1,"bogus":1})",
       "cannot convert field to required target type: cannot convert given variant -1 to type \"u32\""},
      {R"({"transaction_extensions":[[70000,""]]})",
       "could not match JSON object to transaction: invalid value: integer `70000`, expected u16"},
      {R"({"transaction_extensions":[[1]]})",
       "could not match JSON object to transaction: invalid length 1, expected a tuple of size 2"},
      {R"({"transaction_extensions":[[1,"",2]]})",
       "could not match JSON object to transaction: invalid length 3, expected fewer elements in array"},
      {R"({"transaction_extensions":[[1,"0"]]})",
       "could not match JSON object to transaction: Odd number of digits"},
      {R"({"transaction_extensions":{}})",
       "could not match JSON object to transaction: invalid type: map, expected a sequence"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(full_message_of(Transaction::from_json(json_of(c.json))), c.message);
  }
}

TEST(Transaction, FromJsonOfEmptyObjectIsTheDefault) {
  const Transaction tx = transaction_of("{}");
  EXPECT_EQ(tx.packed().to_hex(), std::string(32, '0'));
  EXPECT_FALSE(tx.chain_id.has_value());
}

TEST(Transaction, PackingAndDigestMatchIndependentValues) {
  const Transaction tx = linked_by_hand();
  EXPECT_EQ(tx.packed().to_hex(), test::kPackedTransaction);
  auto digest = tx.sig_digest({});
  ASSERT_TRUE(digest.ok());
  EXPECT_EQ(digest->to_hex(), test::kDigest);
  const std::uint8_t context_free_data[] = {1, 2};
  EXPECT_EQ(tx.sig_digest(context_free_data)->to_hex(), test::kDigestWithContextFreeData);

  EXPECT_EQ(full_message_of(transaction_of(test::transaction_json()).sig_digest({})),
            "unlinked transaction: you need a chain ID to be set to compute the tx digest");
}

TEST(Transaction, SignMakesASnapshotSignedByTheKey) {
  Transaction tx = linked_by_hand();
  const PrivateKey key = PrivateKey::eosio_dev().value();
  auto signed_tx = tx.sign(key);
  ASSERT_TRUE(signed_tx.ok()) << full_message_of(signed_tx);
  ASSERT_EQ(signed_tx->signatures.size(), 1u);
  const Signature& signature = signed_tx->signatures[0];
  EXPECT_EQ(signer_of(signature, Checksum256::from_hex(test::kDigest).value()), kDevPublicKeyHex);

  EXPECT_EQ(json::to_json_string(*signed_tx), R"({"signatures":[")" + signature.to_string() +
                                                  R"("],"compression":false,"packed_context_free_data":"",)"
                                                  R"("packed_trx":")" + std::string(test::kPackedTransaction) +
                                                  R"("})");
  EXPECT_EQ(signed_tx->transaction.chain_id, tx.chain_id);

  // Signing again gives the same signature; later changes do not reach the snapshot.
  EXPECT_EQ(tx.sign(key)->signatures, signed_tx->signatures);
  tx.ref_block_num = 1;
  EXPECT_EQ(signed_tx->transaction.packed().to_hex(), test::kPackedTransaction);
}

TEST(Transaction, SignFailures) {
  const PrivateKey key = PrivateKey::eosio_dev().value();
  auto unlinked = transaction_of(test::transaction_json()).sign(key);
  ASSERT_FALSE(unlinked.ok());
  EXPECT_EQ(unlinked.error().kind(), TransactionError::Kind::Unlinked);
  EXPECT_EQ(full_error_message(unlinked.error()), "unlinked transaction: cannot sign transaction");

  // A key that cannot sign is an error whose cause is the key's own.
  const PrivateKey r1 = PrivateKey::from_data(KeyType::R1, key.data());
  auto wrong_type = linked_by_hand().sign(r1);
  ASSERT_FALSE(wrong_type.ok());
  EXPECT_EQ(wrong_type.error().kind(), TransactionError::Kind::Signing);
  ASSERT_NE(wrong_type.error().cause(), nullptr);
  EXPECT_EQ(full_error_message(wrong_type.error()),
            "could not sign transaction: " + r1.sign_digest(std::array<std::uint8_t, 32>{}).error().message());
}

TEST(Transaction, SendingWithoutAClient) {
  // Signed with a chain id but never linked: nothing to send it through.
  auto signed_tx = linked_by_hand().sign(PrivateKey::eosio_dev().value());
  ASSERT_TRUE(signed_tx.ok());
  EXPECT_EQ(full_message_of(signed_tx->send()), "unlinked transaction: cannot send transaction");
  EXPECT_EQ(full_message_of(signed_tx->send_unchecked()), "unlinked transaction: cannot send transaction");
}

TEST(Transaction, DebugFormShowsChainIdAndClient) {
  Transaction tx;
  tx.chain_id = Checksum256::from_hex(test::kChainId).value();
  tx.client = api::APIClient::create("http://127.0.0.1:1");
  const std::string text = tx.debug_string();
  EXPECT_NE(text.find("chain_id: Some(" + tx.chain_id->debug_string() + "), client: Some(" +
                      tx.client->debug_string() + ") }"),
            std::string::npos)
      << text;
}

TEST(TransactionError, NetworkErrorRepeatsTheClientText) {
  const TransactionError error = TransactionError::network_error(
      "cannot get chain info", api::HttpError::connection(api::ClientError("io: Connection refused")));
  EXPECT_EQ(full_error_message(error),
            "network error: cannot get chain info\ndetails: io: Connection refused: io: Connection refused: "
            "io: Connection refused");
  EXPECT_EQ(TransactionError::unlinked("cannot sign transaction").debug_string(),
            "Unlinked(\"cannot sign transaction\")");
}

}  // namespace
}  // namespace pelk::chain
