#include <benchmark/benchmark.h>

#include <string>

#include "pelk/chain/action.hpp"
#include "pelk/chain/signed_transaction.hpp"
#include "pelk/chain/trace.hpp"
#include "pelk/chain/transaction.hpp"
#include "pelk/json/reader.hpp"

namespace {

using pelk::chain::Action;
using pelk::chain::Transaction;

const pelk::json::Value& transfer_json() {
  static const pelk::json::Value value =
      pelk::json::parse(R"({"account":"eosio.token","name":"transfer",)"
                        R"("authorization":[{"actor":"alice","permission":"active"}],)"
                        R"("data":{"from":"alice","to":"bob","quantity":"1.0000 EOS","memo":"hi"}})")
          .value();
  return value;
}

// A linked transaction of three transfers.
Transaction three_transfers() {
  Transaction tx;
  tx.expiration = pelk::TimePointSec(1704067320);
  tx.ref_block_num = 515;
  tx.ref_block_prefix = 117835012;
  const Action transfer = Action::from_json(transfer_json()).value();
  tx.actions = {transfer, transfer, transfer};
  tx.chain_id = pelk::Checksum256::from_hex("aca376f206b8fc25a6ed44dbdc66547c36c6c33e3a119ffbeaef943642f0e906").value();
  return tx;
}

void BM_ActionFromJsonTransfer(benchmark::State& state) {
  const pelk::json::Value& value = transfer_json();
  for (auto _ : state) benchmark::DoNotOptimize(Action::from_json(value));
}
BENCHMARK(BM_ActionFromJsonTransfer);

// Packing the transaction and hashing it with the chain id, as signing does.
void BM_TransactionSigDigestThreeTransfers(benchmark::State& state) {
  const Transaction tx = three_transfers();
  for (auto _ : state) benchmark::DoNotOptimize(tx.sig_digest({}));
}
BENCHMARK(BM_TransactionSigDigestThreeTransfers);

// The digest, one libsecp256k1 signature (times its attempts) and the copy
// of the transaction that the signed one keeps.
void BM_TransactionSignThreeTransfers(benchmark::State& state) {
  const Transaction tx = three_transfers();
  const auto key = pelk::PrivateKey::eosio_dev().value();
  for (auto _ : state) benchmark::DoNotOptimize(tx.sign(key));
}
BENCHMARK(BM_TransactionSignThreeTransfers);

// The bare signature of the same digest, with as many attempts: what the
// figure above adds to it is the digest and the copy.
void BM_SignDigestOfThreeTransfers(benchmark::State& state) {
  const Transaction tx = three_transfers();
  const auto key = pelk::PrivateKey::eosio_dev().value();
  const pelk::Checksum256 digest = tx.sig_digest({}).value();
  for (auto _ : state) benchmark::DoNotOptimize(key.sign_digest(digest.bytes()));
}
BENCHMARK(BM_SignDigestOfThreeTransfers);

// A reply of no known shape made of N towers of 100 nested arrays, whose
// pretty JSON grows with N times the depth: the message quotes at most
// kQuotedReplyLimit bytes of it, so the cost is walking the reply once.
void BM_UnhandledReplyOfDeepArrays(benchmark::State& state) {
  const std::string tower = std::string(100, '[') + std::string(100, ']');
  std::string text = "{\"arrays\":[" + tower;
  for (std::int64_t i = 1; i < state.range(0); ++i) text += "," + tower;
  const pelk::json::Value reply = pelk::json::parse(text + "]}").value();
  std::size_t size = 0;
  for (auto _ : state) {
    auto parsed = pelk::chain::parse_trace(reply);
    size = parsed.error().front().size();
    benchmark::DoNotOptimize(parsed);
  }
  state.counters["message_bytes"] = static_cast<double>(size);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_UnhandledReplyOfDeepArrays)->RangeMultiplier(8)->Range(1 << 6, 1 << 15)->Complexity();

}  // namespace
