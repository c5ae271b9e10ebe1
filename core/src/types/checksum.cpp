/*
 * Fixed-size digests of 20, 32 or 64 bytes. They are read from hex of exactly the right length or
 * from raw stream bytes. Their debug form is the type name with each byte in decimal, such as
 * "Checksum160([1, 2, ...])".
 */
#include "pelk/types/checksum.hpp"

namespace pelk {
namespace {

// Any size other than 20 or 32 is named Checksum512; only sizes 20, 32 and 64 are instantiated
// below.
constexpr std::string_view type_name(std::size_t size) {
  switch (size) {
    case 20: return "Checksum160";
    case 32: return "Checksum256";
    default: return "Checksum512";
  }
}

}  // namespace

template <std::size_t N>
Result<Checksum<N>, HexError> Checksum<N>::from_hex(std::string_view text) {
  Checksum checksum;
  PELK_TRY_VOID(from_hex_exact(text, checksum.bytes_));
  return checksum;
}

template <std::size_t N>
Result<Checksum<N>, SerializeError> Checksum<N>::from_bin(ByteStream& stream) {
  PELK_TRY(const auto raw, stream.read_bytes(N));
  Checksum checksum;
  std::copy(raw.begin(), raw.end(), checksum.bytes_.begin());
  return checksum;
}

template <std::size_t N>
std::string Checksum<N>::debug_string() const {
  std::string out(type_name(N));
  out += "([";
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) out += ", ";
    out += std::to_string(bytes_[i]);
  }
  out += "])";
  return out;
}

// These explicit instantiations are needed because the member templates are defined only in this
// file, so these are the sizes other files can use.
template class Checksum<20>;
template class Checksum<32>;
template class Checksum<64>;

}  // namespace pelk
