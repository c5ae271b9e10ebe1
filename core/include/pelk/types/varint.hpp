#pragma once
// The chain's variable-length unsigned 32-bit integer (LEB128).

#include <cstdint>
#include <optional>
#include <string>

#include "pelk/abiserializable.hpp"

namespace pelk {

class VarUint32 {
 public:
  constexpr VarUint32() = default;
  constexpr explicit VarUint32(std::uint32_t value) : value_(value) {}
  // A count above 4,294,967,295 has no varuint32 form.
  static std::optional<VarUint32> from_count(std::size_t count);

  constexpr std::uint32_t value() const { return value_; }

  void to_bin(Bytes& out) const { out.write_var_u32(value_); }
  static Result<VarUint32, SerializeError> from_bin(ByteStream& stream);

  // "VarUint32(7)".
  std::string debug_string() const { return "VarUint32(" + std::to_string(value_) + ")"; }

  template <class W>
  void serialize(W& w) const { w.uint64(value_); }

  friend constexpr bool operator==(VarUint32, VarUint32) = default;

 private:
  std::uint32_t value_ = 0;
};

}  // namespace pelk
