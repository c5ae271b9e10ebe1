#pragma once
// The wiping of buffers that held secret bytes (private keys and what is
// derived from them) once they are no longer needed.

#include <cstdint>
#include <span>
#include <vector>

namespace pelk {

// Overwrites the bytes with zeros in a way the compiler cannot drop.
void secure_wipe(std::span<std::uint8_t> bytes);

// Wipes a vector's whole capacity and empties it when the scope ends, so
// bytes dropped by shrinking it are wiped too. The vector must not reallocate
// meanwhile, and must not be the value the scope returns.
class WipeOnExit {
 public:
  explicit WipeOnExit(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  ~WipeOnExit();
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;

 private:
  std::vector<std::uint8_t>& bytes_;
};

}  // namespace pelk
