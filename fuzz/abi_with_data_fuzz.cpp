// An ABI built from any text, and bytes decoded with it. The input is the ABI
// text, a NUL byte, a type expression, a NUL byte and the bytes to decode; a
// decoded value that encodes again must decode to the same value.

#include <cstddef>
#include <cstdint>
#include <span>

#include "pelk/abi/serializer.hpp"
#include "support/abi_round_trip.hpp"
#include "support/check.hpp"

using namespace pelk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [text, rest] = fuzz::split_at_nul(std::span(data, size));
  auto abi = abi::ABI::from_str(fuzz::as_text(text));
  if (!abi.ok()) return 0;
  const auto [type, bytes] = fuzz::split_at_nul(rest);
  fuzz::check_abi_round_trip(*abi, fuzz::as_text(type), bytes);
  return 0;
}
