/*
 * Benchmarks how long the time types take to read from text and to write back to it. Each
 * benchmark hands one fixed text or value to a shared template that repeats from_str or to_string,
 * and DoNotOptimize keeps each result so the call is not dropped.
 */
#include <benchmark/benchmark.h>

#include "pelk/types/time.hpp"

namespace {

// The full form with fractional seconds, parsed by all three types so their costs compare on the
// same input.
constexpr std::string_view kText = "2024-01-02T03:04:05.123456";
// Fails the full pattern first, so it pays for both attempts.
constexpr std::string_view kShortText = "2024-01-02T03:04";

template <class T>
void parse(benchmark::State& state, std::string_view text) {
  for (auto _ : state) benchmark::DoNotOptimize(T::from_str(text));
}

template <class T>
void print(benchmark::State& state, T value) {
  for (auto _ : state) benchmark::DoNotOptimize(value.to_string());
}

void BM_TimePointParse(benchmark::State& state) { parse<pelk::TimePoint>(state, kText); }
void BM_TimePointSecParse(benchmark::State& state) { parse<pelk::TimePointSec>(state, kText); }
void BM_TimePointSecParseShort(benchmark::State& state) { parse<pelk::TimePointSec>(state, kShortText); }
void BM_BlockTimestampParse(benchmark::State& state) { parse<pelk::BlockTimestamp>(state, kText); }
void BM_TimePointPrint(benchmark::State& state) { print(state, pelk::TimePoint(1704164645123456)); }
void BM_TimePointSecPrint(benchmark::State& state) { print(state, pelk::TimePointSec(1704164645)); }
void BM_BlockTimestampPrint(benchmark::State& state) { print(state, pelk::BlockTimestamp(1514959691)); }

BENCHMARK(BM_TimePointParse);
BENCHMARK(BM_TimePointSecParse);
BENCHMARK(BM_TimePointSecParseShort);
BENCHMARK(BM_BlockTimestampParse);
BENCHMARK(BM_TimePointPrint);
BENCHMARK(BM_TimePointSecPrint);
BENCHMARK(BM_BlockTimestampPrint);

}  // namespace
