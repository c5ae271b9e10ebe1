#pragma once
// An owned byte string: the output buffer of every binary encoding, and the
// value type of the ABI type "bytes" (text and JSON form: lower-case hex).

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "pelk/hex.hpp"
#include "pelk/parse.hpp"
#include "pelk/result.hpp"
#include "pelk/serialize.hpp"

namespace pelk {

class ByteStream;
class SerializeError;

class Bytes {
 public:
  Bytes() = default;
  explicit Bytes(std::span<const std::uint8_t> bytes) : data_(bytes.begin(), bytes.end()) {}
  explicit Bytes(std::vector<std::uint8_t> bytes) : data_(std::move(bytes)) {}

  static Result<Bytes, HexError> from_hex(std::string_view text);
  std::string to_hex() const { return pelk::to_hex(view()); }

  std::span<const std::uint8_t> view() const { return data_; }
  const std::uint8_t* data() const { return data_.data(); }
  std::size_t size() const { return data_.size(); }
  bool empty() const { return data_.empty(); }
  std::uint8_t operator[](std::size_t i) const { return data_[i]; }
  const std::vector<std::uint8_t>& vector() const { return data_; }
  std::vector<std::uint8_t> release() && { return std::move(data_); }

  void reserve(std::size_t n) { data_.reserve(n); }
  void clear() { data_.clear(); }
  void push_back(std::uint8_t b) { data_.push_back(b); }
  void append(std::span<const std::uint8_t> bytes) { data_.insert(data_.end(), bytes.begin(), bytes.end()); }
  void append(std::string_view text) {
    data_.insert(data_.end(), reinterpret_cast<const std::uint8_t*>(text.data()),
                 reinterpret_cast<const std::uint8_t*>(text.data()) + text.size());
  }
  // Appends an integer (128-bit ones too) or float in little-endian byte order.
  template <class T>
    requires std::is_arithmetic_v<T> || FixedInt<T>
  void append_le(T value) {
    std::uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    data_.insert(data_.end(), raw, raw + sizeof(T));  // the host is little-endian (x86-64)
  }
  void write_var_u32(std::uint32_t value);

  // Its own binary form: a varuint32 length, then the bytes.
  void to_bin(Bytes& out) const;
  static Result<Bytes, SerializeError> from_bin(ByteStream& stream);

  // "Bytes([1, 2, 255])".
  std::string debug_string() const;

  template <class W>
  void serialize(W& w) const { serialize_hex(w, view()); }

  friend bool operator==(const Bytes&, const Bytes&) = default;

 private:
  std::vector<std::uint8_t> data_;
};

}  // namespace pelk
