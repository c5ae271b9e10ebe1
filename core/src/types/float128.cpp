/*
 * Reads 128-bit floats as their 16 raw bytes, either from a 32-character hex string in JSON or
 * from 16 bytes of a stream. The bytes are kept as given and never interpreted.
 */
#include "pelk/types/float128.hpp"

namespace pelk {
namespace {

// Unlike the checksums, the length is checked before the characters.
Result<std::array<std::uint8_t, 16>, HexError> decode_16(std::string_view text) {
  // With 31 characters the error is odd_length, and with 30 it is invalid_length.
  if (text.size() % 2 != 0) return fail(HexError::odd_length());
  if (text.size() != 32) return fail(HexError::invalid_length());
  std::array<std::uint8_t, 16> bytes;
  PELK_TRY_VOID(from_hex_exact(text, bytes));
  return bytes;
}

}  // namespace

Result<Float128, ConversionError> Float128::from_variant(const json::Value& value) {
  const auto text = value.as_string();
  // A JSON value that is not a string is reported as an incompatible type, not as a hex error.
  if (!text) return fail(ConversionError::incompatible_variant_types("f128", value));
  PELK_TRY(const auto bytes, decode_16(*text),
           [&](HexError e) { return ConversionError::hex_decode(std::string(*text), std::move(e)); });
  return Float128(bytes);
}

Result<Float128, SerializeError> Float128::from_bin(ByteStream& stream) {
  PELK_TRY(const auto raw, stream.read_bytes(16));
  std::array<std::uint8_t, 16> bytes;
  std::copy(raw.begin(), raw.end(), bytes.begin());
  return Float128(bytes);
}

}  // namespace pelk
