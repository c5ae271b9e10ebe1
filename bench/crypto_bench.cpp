#include <benchmark/benchmark.h>
#include <secp256k1.h>
#include <secp256k1_recovery.h>

#include "pelk/digest.hpp"
#include "pelk/hex.hpp"
#include "pelk/types/crypto.hpp"

namespace {

constexpr std::string_view kPublicText = "PUB_K1_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5BoDq63";
constexpr std::string_view kWif = "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3";
// The same keys in the forms that hold no checksum to print with, or that
// hold one: reading the first takes none, printing from them takes it.
constexpr std::string_view kPublicLegacyText = "EOS6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5GDW5CV";
constexpr std::string_view kPrivateText = "PVT_K1_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzMqUt3V";

// With the development key, this digest signs canonically on the first
// attempt, so the figure compares like with like against the bare call.
std::array<std::uint8_t, 32> first_attempt_digest() {
  std::array<std::uint8_t, 32> digest{};
  (void)pelk::from_hex_exact("5feceb66ffc86f38d952786c6d696c79c2dbc239dd4e91b46729d73a27fb57e9", digest);
  return digest;
}

void BM_PublicKeyParse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(pelk::PublicKey::from_str(kPublicText));
}
BENCHMARK(BM_PublicKeyParse);

void BM_PublicKeyParseLegacy(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(pelk::PublicKey::from_str(kPublicLegacyText));
}
BENCHMARK(BM_PublicKeyParseLegacy);

void BM_PublicKeyPrint(benchmark::State& state) {
  const auto key = pelk::PublicKey::from_str(kPublicText).value();
  for (auto _ : state) benchmark::DoNotOptimize(key.to_string());
}
BENCHMARK(BM_PublicKeyPrint);

void BM_PrivateKeyParseWif(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(pelk::PrivateKey::from_str(kWif));
}
BENCHMARK(BM_PrivateKeyParseWif);

void BM_PrivateKeyParsePvtK1(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(pelk::PrivateKey::from_str(kPrivateText));
}
BENCHMARK(BM_PrivateKeyParsePvtK1);

void BM_PrivateKeyPrintReadFromWif(benchmark::State& state) {
  const auto key = pelk::PrivateKey::from_str(kWif).value();
  for (auto _ : state) benchmark::DoNotOptimize(key.to_string());
}
BENCHMARK(BM_PrivateKeyPrintReadFromWif);

void BM_SignDigest(benchmark::State& state) {
  const auto key = pelk::PrivateKey::eosio_dev().value();
  const auto digest = first_attempt_digest();
  for (auto _ : state) benchmark::DoNotOptimize(key.sign_digest(digest));
}
BENCHMARK(BM_SignDigest);

// One bare libsecp256k1 signing call, the floor for the figure above.
void BM_Secp256k1SignRecoverable(benchmark::State& state) {
  const auto key = pelk::PrivateKey::eosio_dev().value();
  const auto digest = first_attempt_digest();
  secp256k1_context* context = secp256k1_context_create(SECP256K1_CONTEXT_SIGN | SECP256K1_CONTEXT_VERIFY);
  secp256k1_ecdsa_recoverable_signature signature;
  for (auto _ : state) {
    benchmark::DoNotOptimize(secp256k1_ecdsa_sign_recoverable(context, &signature, digest.data(), key.data().data(),
                                                              secp256k1_nonce_function_rfc6979, nullptr));
    benchmark::ClobberMemory();
  }
  secp256k1_context_destroy(context);
}
BENCHMARK(BM_Secp256k1SignRecoverable);

}  // namespace
