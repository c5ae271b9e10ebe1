#include "pelk/digest.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>

namespace pelk {
namespace {

constexpr char kSha256[] = "SHA256";
constexpr char kRipemd160[] = "RIPEMD160";

// Fetches the algorithm; null when libcrypto does not have it. Some OpenSSL
// 3.0 releases keep RIPEMD-160 in the legacy provider only; that one is then
// loaded into a library context of our own, so the process-wide provider
// setup stays untouched.
const EVP_MD* fetch_digest(const char* name) {
  if (EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr)) return md;
  OSSL_LIB_CTX* own = OSSL_LIB_CTX_new();
  if (OSSL_PROVIDER* legacy = own != nullptr ? OSSL_PROVIDER_load(own, "legacy") : nullptr) {
    if (EVP_MD* md = EVP_MD_fetch(own, name, nullptr)) return md;
    OSSL_PROVIDER_unload(legacy);
  }
  OSSL_LIB_CTX_free(own);
  // Others in the process (libcurl's TLS) read libcrypto's error queue.
  ERR_clear_error();
  return nullptr;
}

// Fetched once for the process.
const EVP_MD* sha256_md() {
  static const EVP_MD* const md = fetch_digest(kSha256);
  return md;
}

const EVP_MD* ripemd160_md() {
  static const EVP_MD* const md = fetch_digest(kRipemd160);
  return md;
}

struct ContextFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

template <std::size_t N>
Result<std::array<std::uint8_t, N>, DigestError> digest(const char* name, const EVP_MD* md, DigestInput parts) {
  if (md == nullptr) return fail(DigestError::failed(name));
  // Freeing the context also wipes its state, which may hold secret input.
  std::unique_ptr<EVP_MD_CTX, ContextFree> ctx(EVP_MD_CTX_new());
  // With the algorithm at hand, setting up its context fails only when the
  // context's state cannot be allocated.
  if (!ctx || EVP_DigestInit_ex2(ctx.get(), md, nullptr) != 1) {
    ERR_clear_error();
    return fail(DigestError::out_of_memory(name));
  }
  bool done = true;
  for (auto part : parts) done = done && EVP_DigestUpdate(ctx.get(), part.data(), part.size()) == 1;
  std::array<std::uint8_t, N> out;
  unsigned int size = 0;
  if (!done || EVP_DigestFinal_ex(ctx.get(), out.data(), &size) != 1 || size != N) {
    ERR_clear_error();
    return fail(DigestError::failed(name));
  }
  return out;
}

}  // namespace

Result<Sha256Digest, DigestError> sha256(std::span<const std::uint8_t> data) { return sha256({data}); }
Result<Sha256Digest, DigestError> sha256(DigestInput parts) { return digest<32>(kSha256, sha256_md(), parts); }

Result<Ripemd160Digest, DigestError> ripemd160(std::span<const std::uint8_t> data) { return ripemd160({data}); }
Result<Ripemd160Digest, DigestError> ripemd160(DigestInput parts) {
  return digest<20>(kRipemd160, ripemd160_md(), parts);
}

}  // namespace pelk
