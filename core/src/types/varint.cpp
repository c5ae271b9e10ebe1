/*
 * Builds VarUint32 values from a size or from the stream's variable-length encoding.
 */
#include "pelk/types/varint.hpp"

namespace pelk {

std::optional<VarUint32> VarUint32::from_count(std::size_t count) {
  // Counts beyond 32 bits give nullopt instead of truncating.
  if (count > 0xffffffffu) return std::nullopt;
  return VarUint32(static_cast<std::uint32_t>(count));
}

Result<VarUint32, SerializeError> VarUint32::from_bin(ByteStream& stream) {
  PELK_TRY(const std::uint32_t value, stream.read_var_u32());
  return VarUint32(value);
}

}  // namespace pelk
