#include <benchmark/benchmark.h>

#include "pelk/types/name.hpp"

namespace {

void BM_NameParse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(pelk::Name::from_str("eosio.token"));
}
BENCHMARK(BM_NameParse);

void BM_NamePrint(benchmark::State& state) {
  const pelk::Name name(0x5530ea033482a600);
  for (auto _ : state) benchmark::DoNotOptimize(name.text());
}
BENCHMARK(BM_NamePrint);

}  // namespace
