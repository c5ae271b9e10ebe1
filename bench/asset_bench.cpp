/*
 * Times parsing and printing one asset text, and parsing a variant whose symbol is lowercase.
 */
#include <benchmark/benchmark.h>

#include "pelk/types/asset.hpp"

namespace {

void BM_AssetParse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(pelk::Asset::from_str("1234.5678 EOS"));
}
BENCHMARK(BM_AssetParse);

void BM_AssetPrint(benchmark::State& state) {
  // Parsed once before the loop, so only to_string is timed.
  const pelk::Asset asset = *pelk::Asset::from_str("1234.5678 EOS");
  for (auto _ : state) benchmark::DoNotOptimize(asset.to_string());
}
BENCHMARK(BM_AssetPrint);

void BM_AssetParseError(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(pelk::Asset::from_str("1234.5678 eos"));
}
BENCHMARK(BM_AssetParseError);

}  // namespace
