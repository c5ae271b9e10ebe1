// Inputs built to make a parser or a coder work harder than their size: each
// sized family runs at growing sizes, Google Benchmark picks the complexity
// that fits best (BigO: 1, lgN, N, NlgN, N^2 or N^3), and bench/hostile.py
// holds the fitted growth of every family to well below N^2, and colliding
// object keys to a few times random ones.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "pelk/abi/serializer.hpp"
#include "pelk/json/reader.hpp"
#include "pelk/types/crypto.hpp"
#include "std_hash_collisions.hpp"

namespace {

using pelk::abi::ABI;

std::string abi_text(const std::string& members) { return R"({"version": "eosio::abi/1.1", )" + members + "}"; }

std::string alias(const std::string& name, const std::string& type) {
  return R"({"new_type_name": ")" + name + R"(", "type": ")" + type + R"("})";
}

// A field whose type is "uint8" followed by N times "[]".
void BM_HostileSuffixChain(benchmark::State& state) {
  std::string type = "uint8";
  for (std::int64_t i = 0; i < state.range(0); ++i) type += "[]";
  const std::string text = abi_text(R"("structs": [{"name": "s", "fields": [{"name": "f", "type": ")" + type + R"("}]}])");
  for (auto _ : state) benchmark::DoNotOptimize(ABI::from_str(text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HostileSuffixChain)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

// A chain of N aliases given twice: every alias of the second round leads
// down the whole chain.
void BM_HostileAliasChainTwice(benchmark::State& state) {
  std::string types;
  for (int round = 0; round < 2; ++round) {
    for (std::int64_t i = 0; i < state.range(0); ++i) {
      if (!types.empty()) types += ", ";
      types += alias("t" + std::to_string(i), i + 1 < state.range(0) ? "t" + std::to_string(i + 1) : "nothing");
    }
  }
  const std::string text = abi_text(R"("types": [)" + types + "]");
  for (auto _ : state) benchmark::DoNotOptimize(ABI::from_str(text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HostileAliasChainTwice)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

// A struct of N uint8 fields, encoded from an object and decoded back.
void BM_HostileWideStruct(benchmark::State& state) {
  std::string fields;
  pelk::json::Object object;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    if (!fields.empty()) fields += ", ";
    fields += R"({"name": "f)" + std::to_string(i) + R"(", "type": "uint8"})";
    object.push_back("f" + std::to_string(i), static_cast<std::uint64_t>(i % 256));
  }
  const ABI abi = ABI::from_str(abi_text(R"("structs": [{"name": "s", "fields": [)" + fields + "]}]")).value();
  const pelk::json::Value value(std::move(object));
  for (auto _ : state) {
    pelk::Bytes out;
    benchmark::DoNotOptimize(abi.encode_variant_(true, out, "s", value));
    pelk::ByteStream stream(out.view());
    benchmark::DoNotOptimize(abi.decode_variant_(stream, "s"));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HostileWideStruct)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity();

// A public-key text whose base58 part has N characters: refused once read.
void BM_HostileLongKeyText(benchmark::State& state) {
  const std::string text = "PUB_K1_" + std::string(static_cast<std::size_t>(state.range(0)), '2');
  for (auto _ : state) benchmark::DoNotOptimize(pelk::PublicKey::from_str(text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HostileLongKeyText)->RangeMultiplier(8)->Range(1 << 8, 1 << 20)->Complexity();

// A JSON object of 16,384 members, as a node's reply may hold: keys that share
// one std::hash value against random keys of the same length.
constexpr std::size_t kObjectMembers = 1 << 14;

std::string object_text(const std::vector<std::string>& keys) {
  std::string text = "{";
  for (const std::string& key : keys) {
    if (text.size() > 1) text += ',';
    text += '"' + key + "\":0";
  }
  return text + "}";
}

const std::string& object_of_colliding_keys() {
  static const std::string text = object_text(pelk::test::std_hash_collisions(kObjectMembers));
  return text;
}

const std::string& object_of_random_keys() {
  static const std::string text = [] {
    std::mt19937_64 random(1);
    std::vector<std::string> keys(kObjectMembers);
    for (std::string& key : keys) {
      while (key.size() < 16) key += static_cast<char>('a' + random() % 26);
    }
    return object_text(keys);
  }();
  return text;
}

void BM_HostileObjectKeys(benchmark::State& state, const std::string& (*object)()) {
  const std::string& text = object();
  for (auto _ : state) benchmark::DoNotOptimize(pelk::json::parse(text));
}
BENCHMARK_CAPTURE(BM_HostileObjectKeys, colliding, object_of_colliding_keys)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HostileObjectKeys, random, object_of_random_keys)->Unit(benchmark::kMillisecond);

}  // namespace
