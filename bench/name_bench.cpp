#include <benchmark/benchmark.h>

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "pelk/types/name.hpp"

namespace {

// Valid names of 1 to 13 characters, with and without dots.
constexpr std::string_view kTexts[] = {"eosio",         "eosio.token", "a",           "alice.gm",
                                       "zzzzzzzzzzzzj", "core.vaulta", "1234512345123", "b.c"};

// The items in turn, each hidden from the optimiser: with link-time
// optimisation a call on an input it can see is folded at compile time.
template <class T>
class Rotation {
 public:
  explicit Rotation(std::span<const T> items) : items_(items) {}
  T next() {
    T item = items_[index_];
    index_ = index_ + 1 == items_.size() ? 0 : index_ + 1;
    benchmark::DoNotOptimize(item);
    return item;
  }

 private:
  std::span<const T> items_;
  std::size_t index_ = 0;
};

void BM_NameParse(benchmark::State& state) {
  Rotation<std::string_view> texts(kTexts);
  for (auto _ : state) benchmark::DoNotOptimize(pelk::Name::from_str(texts.next()));
}
BENCHMARK(BM_NameParse);

void BM_NamePrint(benchmark::State& state) {
  std::vector<pelk::Name> names;
  for (std::string_view text : kTexts) names.push_back(pelk::Name::from_str(text).value());
  Rotation<pelk::Name> values(names);
  for (auto _ : state) benchmark::DoNotOptimize(values.next().text());
}
BENCHMARK(BM_NamePrint);

}  // namespace
