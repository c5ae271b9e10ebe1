#include <benchmark/benchmark.h>

#include "pelk/types/antelopevalue.hpp"

namespace {

using pelk::AntelopeType;
using pelk::AntelopeValue;

// What the ABI encoder does for one built-in field: read it from JSON, then
// append its binary form.
void encode(benchmark::State& state, AntelopeType type, const pelk::json::Value& v) {
  pelk::Bytes out;
  for (auto _ : state) {
    out.clear();
    auto value = AntelopeValue::from_variant(type, v);
    value->to_bin(out);
    benchmark::DoNotOptimize(out.data());
  }
}

// What the decoder does: read the binary form, then build the JSON form.
void decode(benchmark::State& state, AntelopeType type, const pelk::json::Value& v) {
  pelk::Bytes bin;
  AntelopeValue::from_variant(type, v)->to_bin(bin);
  for (auto _ : state) {
    pelk::ByteStream in(bin.view());
    auto value = AntelopeValue::from_bin(type, in);
    benchmark::DoNotOptimize(value->to_variant());
  }
}

const pelk::json::Value kName("eosio.token");
const pelk::json::Value kAsset("1234.5678 EOS");
const pelk::json::Value kUint64(std::uint64_t{1234567890123});
const pelk::json::Value kChecksum(std::string(64, 'a'));

BENCHMARK_CAPTURE(encode, name, AntelopeType::Name, kName);
BENCHMARK_CAPTURE(encode, asset, AntelopeType::Asset, kAsset);
BENCHMARK_CAPTURE(encode, uint64, AntelopeType::Uint64, kUint64);
BENCHMARK_CAPTURE(encode, checksum256, AntelopeType::Checksum256, kChecksum);
BENCHMARK_CAPTURE(decode, name, AntelopeType::Name, kName);
BENCHMARK_CAPTURE(decode, asset, AntelopeType::Asset, kAsset);
BENCHMARK_CAPTURE(decode, uint64, AntelopeType::Uint64, kUint64);
BENCHMARK_CAPTURE(decode, checksum256, AntelopeType::Checksum256, kChecksum);

}  // namespace
