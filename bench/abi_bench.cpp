/*
 * Times how built-in ABI texts become usable ABIs: the full path from text, reading alone,
 * building from an already read definition, the smaller token contract, a registry lookup and a
 * type query on a looked-up ABI. Inputs are fetched before each loop, so only the named step is
 * timed.
 */
#include <benchmark/benchmark.h>

#include <string_view>

#include "pelk/abi/builtin.hpp"
#include "pelk/abi/registry.hpp"
#include "pelk/abi/serializer.hpp"

namespace {

// Scans the built-in list in order and returns the text of the first entry whose key matches, or
// an empty view when none does.
std::string_view builtin_text(std::string_view key) {
  for (const pelk::abi::BuiltinAbi& abi : pelk::abi::builtin_abis()) {
    if (abi.key == key) return abi.text;
  }
  return {};
}

// Reading and building the system contract's ABI (about 92 KB of JSON).
void BM_AbiFromStrEosio(benchmark::State& state) {
  const std::string_view text = builtin_text("eosio");
  for (auto _ : state) benchmark::DoNotOptimize(pelk::abi::ABI::from_str(text));
  // Iterations times text length gives the report a rate in bytes of JSON per second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_AbiFromStrEosio);

// Reading only, to tell the reader's share from the building's.
void BM_AbiDefinitionFromStrEosio(benchmark::State& state) {
  const std::string_view text = builtin_text("eosio");
  for (auto _ : state) benchmark::DoNotOptimize(pelk::abi::ABIDefinition::from_str(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_AbiDefinitionFromStrEosio);

void BM_AbiFromDefinitionEosio(benchmark::State& state) {
  const auto definition = pelk::abi::ABIDefinition::from_str(builtin_text("eosio")).value();
  for (auto _ : state) benchmark::DoNotOptimize(pelk::abi::ABI::from_definition(definition));
}
BENCHMARK(BM_AbiFromDefinitionEosio);

void BM_AbiFromStrToken(benchmark::State& state) {
  const std::string_view text = builtin_text("eosio.token");
  for (auto _ : state) benchmark::DoNotOptimize(pelk::abi::ABI::from_str(text));
}
BENCHMARK(BM_AbiFromStrToken);

void BM_AbiRegistryLookup(benchmark::State& state) {
  (void)pelk::abi::get_abi("eosio");
  for (auto _ : state) benchmark::DoNotOptimize(pelk::abi::get_abi("eosio.token"));
}
BENCHMARK(BM_AbiRegistryLookup);

void BM_AbiIsType(benchmark::State& state) {
  const auto abi = pelk::abi::get_abi("eosio").value();
  for (auto _ : state) benchmark::DoNotOptimize(abi->is_type("block_signing_authority[]?"));
}
BENCHMARK(BM_AbiIsType);

}  // namespace
