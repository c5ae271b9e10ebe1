/*
 * Names each serialize failure and codes strings and byte runs with a var_u32 length ahead of
 * their bytes; string_from_bin also rejects bytes that are not UTF-8.
 */
#include "pelk/abiserializable.hpp"

#include "pelk/text.hpp"

namespace pelk {

std::string SerializeError::message() const {
  switch (kind_) {
    case Kind::StreamError: return "stream error";
    case Kind::InvalidSymbol: return "invalid symbol";
    case Kind::InvalidAsset: return "invalid asset";
    case Kind::Utf8Error: return "cannot decode bytes as utf-8";
    case Kind::InvalidCryptoData: return "invalid crypto data";
    case Kind::InvalidBool: return "cannot parse bool from stream";
  }
  return {};
}

Result<std::span<const std::uint8_t>, SerializeError> read_sized(ByteStream& stream) {
  // The length is read first; read_bytes then fails if fewer bytes remain.
  PELK_TRY(const std::uint32_t length, stream.read_var_u32());
  PELK_TRY(auto bytes, stream.read_bytes(length));
  return bytes;
}

void to_bin(std::string_view text, Bytes& out) {
  out.write_var_u32(static_cast<std::uint32_t>(text.size()));
  out.append(text);
}

Result<std::string, SerializeError> string_from_bin(ByteStream& stream) {
  PELK_TRY(auto bytes, read_sized(stream));
  // A UTF-8 failure becomes Utf8Error and keeps the decoder's error as its cause.
  PELK_TRY_VOID(check_utf8(bytes), [](Utf8Error e) {
    return SerializeError(SerializeError::Kind::Utf8Error, make_cause(std::move(e)));
  });
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace pelk
