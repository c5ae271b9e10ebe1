/*
 * Times the ABI coder on the token contract's transfer and the system contract's newaccount:
 * encoding JSON into bytes, decoding bytes back, and a full round trip. The ABIs and sample values
 * are built once, in function-local statics or before each loop, so the timed bodies hold only
 * coder calls.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "pelk/abi/registry.hpp"
#include "pelk/abi/serializer.hpp"
#include "pelk/json/reader.hpp"

namespace {

using pelk::abi::ABI;

// The static shared pointer keeps the ABI alive for the whole program, which keeps the returned
// reference valid.
const ABI& token_abi() {
  static const std::shared_ptr<const ABI> abi = pelk::abi::get_abi("eosio.token").value();
  return *abi;
}

const pelk::json::Value& transfer() {
  static const pelk::json::Value value =
      pelk::json::parse(R"({"from":"alice","to":"bob","quantity":"1.0000 EOS","memo":"hi"})").value();
  return value;
}

// The action layer's encoding of a transfer: a fresh buffer per action.
void BM_CoderEncodeTransfer(benchmark::State& state) {
  const ABI& abi = token_abi();
  const pelk::json::Value& value = transfer();
  for (auto _ : state) {
    pelk::Bytes out;
    auto done = abi.encode_variant_(true, out, "transfer", value);
    benchmark::DoNotOptimize(done);
    // Passing the buffer's data keeps the writes into out from being treated as dead.
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_CoderEncodeTransfer);

void BM_CoderDecodeTransfer(benchmark::State& state) {
  const ABI& abi = token_abi();
  pelk::Bytes data;
  (void)abi.encode_variant_(true, data, "transfer", transfer());
  for (auto _ : state) {
    // A new stream over the same bytes on each iteration, so every decode reads from the first
    // byte.
    pelk::ByteStream stream(data.view());
    benchmark::DoNotOptimize(abi.decode_variant_(stream, "transfer"));
  }
}
BENCHMARK(BM_CoderDecodeTransfer);

// A larger shape: the system contract's newaccount, two authorities with
// keys, accounts and waits.
void BM_CoderNewaccountRoundTrip(benchmark::State& state) {
  static const auto abi = pelk::abi::get_abi("eosio").value();
  const auto authority =
      R"({"threshold":1,"keys":[{"key":"PUB_K1_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5BoDq63","weight":1}],)"
      R"("accounts":[{"permission":{"actor":"bob","permission":"active"},"weight":1}],"waits":[]})";
  // The same authority text is spliced in as both owner and active.
  const auto value = pelk::json::parse(std::string(R"({"creator":"eosio","name":"alice","owner":)") + authority +
                                       R"(,"active":)" + authority + "}")
                         .value();
  for (auto _ : state) {
    pelk::Bytes out;
    (void)abi->encode_variant_(true, out, "newaccount", value);
    pelk::ByteStream stream(out.view());
    benchmark::DoNotOptimize(abi->decode_variant_(stream, "newaccount"));
  }
}
BENCHMARK(BM_CoderNewaccountRoundTrip);

}  // namespace
