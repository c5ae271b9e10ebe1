#pragma once
// The binary serialization interface. A serializable type T offers
//   void to_bin(Bytes& out) const;                         // appends, cannot fail
//   static Result<T, SerializeError> from_bin(ByteStream&); // reads one value
// This header adds the forms of texts, lists and (u16, Bytes) pairs, and the
// error of every binary read.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pelk/bytes.hpp"
#include "pelk/bytestream.hpp"
#include "pelk/error.hpp"
#include "pelk/result.hpp"

namespace pelk {

class SerializeError final : public Error {
 public:
  enum class Kind { StreamError, InvalidSymbol, InvalidAsset, Utf8Error, InvalidCryptoData, InvalidBool };

  // `source` must be an error of the kind's type (a StreamError for
  // Kind::StreamError, and so on); InvalidBool has none.
  SerializeError(Kind kind, ErrorPtr source) : kind_(kind), source_(std::move(source)) {}
  SerializeError(StreamError source) : kind_(Kind::StreamError), source_(make_cause(std::move(source))) {}
  static SerializeError invalid_bool() { return {Kind::InvalidBool, nullptr}; }

  Kind kind() const { return kind_; }
  std::string message() const override;
  const Error* cause() const override { return source_.get(); }

 private:
  Kind kind_;
  ErrorPtr source_;
};

template <class T>
concept BinarySerializable = requires(const T& value, Bytes& out, ByteStream& in) {
  value.to_bin(out);
  { T::from_bin(in) };
};

// A varuint32 length and that many bytes, as a view into the stream's data.
Result<std::span<const std::uint8_t>, SerializeError> read_sized(ByteStream& stream);

// Texts: a varuint32 byte length, then the UTF-8 bytes.
void to_bin(std::string_view text, Bytes& out);
Result<std::string, SerializeError> string_from_bin(ByteStream& stream);

template <class T>
  requires requires(const T& v, Bytes& out) { v.to_bin(out); }
void to_bin(const T& value, Bytes& out) {
  value.to_bin(out);
}

// Lists: the item count as varuint32, then each item.
template <class T>
void to_bin(const std::vector<T>& items, Bytes& out) {
  out.write_var_u32(static_cast<std::uint32_t>(items.size()));
  for (const T& item : items) to_bin(item, out);
}

// A (u16, Bytes) pair: the number in 2 bytes, then the Bytes form.
inline void to_bin(const std::pair<std::uint16_t, Bytes>& pair, Bytes& out) {
  out.append_le(pair.first);
  pair.second.to_bin(out);
}

}  // namespace pelk
