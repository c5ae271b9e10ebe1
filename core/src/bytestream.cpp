#include "pelk/bytestream.hpp"

#include "pelk/diag.hpp"
#include "pelk/hex.hpp"

namespace pelk {
namespace {

constexpr std::string_view kTarget = "pelk::bytestream";

// The hex of bytes read, unless they may be secret.
std::string traced_hex(std::span<const std::uint8_t> bytes) {
  if (diag::in_secret_scope()) return std::string(diag::kRedacted);
  return to_hex(bytes);
}

}  // namespace

std::string StreamError::message() const {
  switch (kind_) {
    case Kind::Ended:
      return "stream ended, tried to read " + std::to_string(wanted_) + " byte(s) but only " +
             std::to_string(available_) + " available";
    case Kind::InvalidVarInt: return "varint too long to fit in u32";
  }
  return {};
}

Result<std::uint8_t, StreamError> ByteStream::read_byte() {
  if (pos_ == data_.size()) return fail(StreamError::ended(1, 0));
  const std::uint8_t byte = data_[pos_];
  PELK_EVENT(diag::Level::Trace, kTarget,
             diag::Field{"message", "read 1 byte - hex: " + traced_hex({&byte, 1})});
  ++pos_;
  return byte;
}

Result<std::span<const std::uint8_t>, StreamError> ByteStream::read_bytes(std::size_t n) {
  if (remaining() < n) return fail(StreamError::ended(n, remaining()));
  auto bytes = data_.subspan(pos_, n);
  PELK_EVENT(diag::Level::Trace, kTarget,
             diag::Field{"message", "read " + std::to_string(n) + " bytes - hex: " + traced_hex(bytes)});
  pos_ += n;
  return bytes;
}

Result<std::uint32_t, StreamError> ByteStream::read_var_u32() {
  std::uint32_t value = 0;
  // Four bytes carry 7 bits each; a fifth carries the top 4 bits and must
  // end the number. Its bits 4-6 are dropped, as the chain does.
  for (int shift = 0; shift < 28; shift += 7) {
    PELK_TRY(const std::uint8_t byte, read_byte());
    value |= static_cast<std::uint32_t>(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) return value;
  }
  PELK_TRY(const std::uint8_t last, read_byte());
  if (last & 0x80) return fail(StreamError::invalid_var_int());
  return value | static_cast<std::uint32_t>(last & 0x0f) << 28;
}

}  // namespace pelk
