#pragma once
// A forward-only reader over borrowed bytes: the source of every binary
// decoding.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>

#include "pelk/error.hpp"
#include "pelk/parse.hpp"
#include "pelk/result.hpp"

namespace pelk {

class StreamError final : public Error {
 public:
  enum class Kind { Ended, InvalidVarInt };

  static StreamError ended(std::size_t wanted, std::size_t available) { return {Kind::Ended, wanted, available}; }
  static StreamError invalid_var_int() { return {Kind::InvalidVarInt, 0, 0}; }

  Kind kind() const { return kind_; }
  std::size_t wanted() const { return wanted_; }
  std::size_t available() const { return available_; }
  std::string message() const override;

 private:
  StreamError(Kind kind, std::size_t wanted, std::size_t available)
      : kind_(kind), wanted_(wanted), available_(available) {}
  Kind kind_;
  std::size_t wanted_;
  std::size_t available_;
};

class ByteStream {
 public:
  // The caller keeps data alive and unchanged while the reader exists.
  explicit ByteStream(std::span<const std::uint8_t> data) : data_(data) {}

  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return data_.size() - pos_; }

  Result<std::uint8_t, StreamError> read_byte();
  // A view of the next n bytes, valid as long as the data.
  Result<std::span<const std::uint8_t>, StreamError> read_bytes(std::size_t n);
  Result<std::uint32_t, StreamError> read_var_u32();

  // An integer (128-bit ones too) or float of sizeof(T) bytes, little-endian.
  template <class T>
    requires std::is_arithmetic_v<T> || FixedInt<T>
  Result<T, StreamError> read_le() {
    PELK_TRY(auto raw, read_bytes(sizeof(T)));
    T value;
    std::memcpy(&value, raw.data(), sizeof(T));
    return value;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

}  // namespace pelk
