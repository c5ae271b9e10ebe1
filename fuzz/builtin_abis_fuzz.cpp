// Decoding any bytes with the built-in ABIs. The input is a byte choosing the
// ABI, a type expression, a NUL byte and the bytes to decode; a decoded value
// that encodes again must decode to the same value.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "pelk/abi/registry.hpp"
#include "support/abi_round_trip.hpp"
#include "support/check.hpp"

using namespace pelk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::array<std::string_view, 4> kNames = {"eosio", "eosio.token", "core.vaulta", "transaction"};
  if (size == 0) return 0;
  auto abi = abi::get_abi(kNames[data[0] % kNames.size()]);
  if (!abi.ok()) fuzz::broken("the built-in ABIs build", full_error_message(abi.error()));
  const auto [type, bytes] = fuzz::split_at_nul(std::span(data, size).subspan(1));
  fuzz::check_abi_round_trip(**abi, fuzz::as_text(type), bytes);
  return 0;
}
