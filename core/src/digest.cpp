#include "pelk/digest.hpp"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace pelk {
namespace {

// libcrypto failing to hash in memory means a broken installation; there is
// nothing a caller could do about it.
[[noreturn]] void digest_failure(const char* what) {
  std::fprintf(stderr, "pelk: libcrypto cannot compute %s\n", what);
  std::abort();
}

// Fetches the algorithm once. Some OpenSSL 3.0 releases keep RIPEMD-160 in
// the legacy provider only; that one is then loaded into a library context of
// our own, so the process-wide provider setup stays untouched.
const EVP_MD* fetch_digest(const char* name) {
  if (EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr)) return md;
  OSSL_LIB_CTX* own = OSSL_LIB_CTX_new();
  if (own != nullptr && OSSL_PROVIDER_load(own, "legacy") != nullptr) {
    if (EVP_MD* md = EVP_MD_fetch(own, name, nullptr)) return md;
  }
  digest_failure(name);
}

const EVP_MD* sha256_md() {
  static const EVP_MD* const md = fetch_digest("SHA256");
  return md;
}

const EVP_MD* ripemd160_md() {
  static const EVP_MD* const md = fetch_digest("RIPEMD160");
  return md;
}

struct ContextFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

template <std::size_t N>
std::array<std::uint8_t, N> digest(const EVP_MD* md, DigestInput parts) {
  // Freeing the context also wipes its state, which may hold secret input.
  std::unique_ptr<EVP_MD_CTX, ContextFree> ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex2(ctx.get(), md, nullptr) != 1) digest_failure(EVP_MD_get0_name(md));
  for (auto part : parts) {
    if (EVP_DigestUpdate(ctx.get(), part.data(), part.size()) != 1) digest_failure(EVP_MD_get0_name(md));
  }
  std::array<std::uint8_t, N> out;
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(ctx.get(), out.data(), &size) != 1 || size != N) digest_failure(EVP_MD_get0_name(md));
  return out;
}

}  // namespace

Sha256Digest sha256(std::span<const std::uint8_t> data) { return sha256({data}); }
Sha256Digest sha256(DigestInput parts) { return digest<32>(sha256_md(), parts); }

Ripemd160Digest ripemd160(std::span<const std::uint8_t> data) { return ripemd160({data}); }
Ripemd160Digest ripemd160(DigestInput parts) { return digest<20>(ripemd160_md(), parts); }

}  // namespace pelk
