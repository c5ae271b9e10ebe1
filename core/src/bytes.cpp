/*
 * Bytes owns a growable byte buffer. It decodes itself from hex, writes unsigned 32-bit varints,
 * and serializes as a varint length followed by the raw bytes, which from_bin reads back through
 * read_sized.
 */
#include "pelk/bytes.hpp"

#include "pelk/abiserializable.hpp"

namespace pelk {

Result<Bytes, HexError> Bytes::from_hex(std::string_view text) {
  PELK_TRY(auto bytes, pelk::from_hex(text));
  return Bytes(std::move(bytes));
}

// Little-endian base-128: seven bits per byte, with the high bit set while more bytes follow. For
// example, 300 writes 0xAC then 0x02, and any value below 128 takes one byte.
void Bytes::write_var_u32(std::uint32_t value) {
  while (value >= 0x80) {
    data_.push_back(static_cast<std::uint8_t>((value & 0x7f) | 0x80));
    value >>= 7;
  }
  data_.push_back(static_cast<std::uint8_t>(value));
}

void Bytes::to_bin(Bytes& out) const {
  out.write_var_u32(static_cast<std::uint32_t>(data_.size()));
  out.append(view());
}


Result<Bytes, SerializeError> Bytes::from_bin(ByteStream& stream) {
  PELK_TRY(auto bytes, read_sized(stream));
  return Bytes(bytes);
}

std::string Bytes::debug_string() const {
  std::string out = "Bytes([";
  for (std::size_t i = 0; i < data_.size(); ++i) {
    if (i > 0) out += ", ";
    out += std::to_string(data_[i]);
  }
  out += "])";
  return out;
}

}  // namespace pelk
