#pragma once
// SHA-256 and RIPEMD-160 through OpenSSL's libcrypto. A digest can be taken
// over several parts in turn, as if they were one byte string.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "pelk/error.hpp"
#include "pelk/result.hpp"

namespace pelk {

using Sha256Digest = std::array<std::uint8_t, 32>;
using Ripemd160Digest = std::array<std::uint8_t, 20>;

using DigestInput = std::initializer_list<std::span<const std::uint8_t>>;

// libcrypto could not compute a digest: "libcrypto cannot compute
// {algorithm}", caused by OutOfMemory when it could not allocate its context,
// else without a cause (the algorithm is missing from the installation).
class DigestError final : public Error {
 public:
  static DigestError out_of_memory(std::string algorithm) {
    return DigestError(std::move(algorithm), make_cause(OutOfMemory()));
  }
  static DigestError failed(std::string algorithm) { return DigestError(std::move(algorithm), nullptr); }

  const std::string& algorithm() const { return algorithm_; }
  std::string message() const override { return "libcrypto cannot compute " + algorithm_; }
  const Error* cause() const override { return source_.get(); }

 private:
  DigestError(std::string algorithm, ErrorPtr source) : algorithm_(std::move(algorithm)), source_(std::move(source)) {}
  std::string algorithm_;
  ErrorPtr source_;
};

Result<Sha256Digest, DigestError> sha256(std::span<const std::uint8_t> data);
Result<Sha256Digest, DigestError> sha256(DigestInput parts);

Result<Ripemd160Digest, DigestError> ripemd160(std::span<const std::uint8_t> data);
Result<Ripemd160Digest, DigestError> ripemd160(DigestInput parts);

}  // namespace pelk
