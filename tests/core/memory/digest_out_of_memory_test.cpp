// What the callers of the digests return when libcrypto cannot allocate a
// digest context, or cannot set one up for RIPEMD-160 alone: an error value
// whose chain ends in OutOfMemory, and no failure where no digest through
// libcrypto is needed. The executable defines libcrypto's EVP_MD_CTX_new and
// EVP_DigestInit_ex2 itself, which the static core linked into it calls in
// place of the library's, so these tests run in an executable of their own.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <atomic>
#include <string>

#include "pelk/bytes.hpp"
#include "pelk/bytestream.hpp"
#include "pelk/chain/signed_transaction.hpp"
#include "pelk/chain/transaction.hpp"
#include "pelk/digest.hpp"
#include "pelk/error.hpp"
#include "pelk/types/crypto.hpp"

namespace {

enum class Failing { None, All, Ripemd160 };
std::atomic<Failing> failing{Failing::None};

}  // namespace

extern "C" EVP_MD_CTX* EVP_MD_CTX_new() {
  if (failing == Failing::All) return nullptr;
  using New = EVP_MD_CTX* (*)();
  static const auto library_new = reinterpret_cast<New>(dlsym(RTLD_NEXT, "EVP_MD_CTX_new"));
  return library_new();
}

extern "C" int EVP_DigestInit_ex2(EVP_MD_CTX* ctx, const EVP_MD* md, const OSSL_PARAM params[]) {
  if (failing == Failing::Ripemd160 && EVP_MD_is_a(md, "RIPEMD160")) return 0;
  using Init = int (*)(EVP_MD_CTX*, const EVP_MD*, const OSSL_PARAM[]);
  static const auto library_init = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "EVP_DigestInit_ex2"));
  return library_init(ctx, md, params);
}

namespace {

using namespace pelk;

constexpr char kDevPubK1[] = "PUB_K1_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5BoDq63";
constexpr char kDevPubLegacy[] = "EOS6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5GDW5CV";
constexpr char kDevWif[] = "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3";
constexpr char kDevPvtK1[] = "PVT_K1_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzMqUt3V";
constexpr char kRipemd160Failure[] = "cannot compute a checksum: libcrypto cannot compute RIPEMD160: out of memory";

// Everything is made before the failures begin: values to print and sign,
// and the algorithms, which are fetched on first use.
class DigestOutOfMemory : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sha256(Bytes().view()).ok() && ripemd160(Bytes().view()).ok());
    failing = Failing::All;
  }
  void TearDown() override { failing = Failing::None; }

  template <class E>
  static void expect_memory_failure(const E& error, const std::string& message) {
    EXPECT_EQ(full_error_message(error), message);
    EXPECT_TRUE(is_out_of_memory(error));
  }

  const PublicKey key_ = PublicKey::from_str(kDevPubK1).value();
  const PublicKey legacy_key_ = PublicKey::from_str(kDevPubLegacy).value();
  const PrivateKey private_key_ = PrivateKey::eosio_dev().value();
  const std::string signature_text_ = Signature::from_data(KeyType::R1, {}).to_string();
  // A K1 signature of zeros in its binary form.
  const Bytes signature_bin_ = Bytes::from_hex("00" + std::string(2 * Signature::kSize, '0')).value();
};

TEST_F(DigestOutOfMemory, DigestsFailWithOutOfMemoryAsTheirCause) {
  auto digest = sha256(Bytes().view());
  ASSERT_FALSE(digest.ok());
  expect_memory_failure(digest.error(), "libcrypto cannot compute SHA256: out of memory");
  auto ripemd = ripemd160({Bytes().view(), Bytes().view()});
  ASSERT_FALSE(ripemd.ok());
  expect_memory_failure(ripemd.error(), "libcrypto cannot compute RIPEMD160: out of memory");
}

TEST_F(DigestOutOfMemory, KeysAreNotReadButEveryValueIsMadeAndPrinted) {
  auto parsed = PublicKey::from_str(kDevPubK1);
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error().kind(), InvalidCryptoData::Kind::Digest);
  expect_memory_failure(parsed.error(), kRipemd160Failure);
  auto wif = PrivateKey::from_str(kDevWif);
  ASSERT_FALSE(wif.ok());
  expect_memory_failure(wif.error(), "cannot compute a checksum: libcrypto cannot compute SHA256: out of memory");

  EXPECT_EQ(key_.to_string(), kDevPubK1);
  EXPECT_EQ(legacy_key_.to_string(), kDevPubK1);
  EXPECT_EQ(private_key_.to_string(), kDevPvtK1);
  EXPECT_EQ(Signature::from_data(KeyType::R1, {}).to_string(), signature_text_);
  EXPECT_EQ(key_data_to_string(key_.data(), "K1"), std::string(kDevPubK1).substr(4));
  ByteStream stream(signature_bin_.view());
  auto read = Signature::from_bin(stream);
  ASSERT_TRUE(read.ok()) << full_error_message(read.error());
  EXPECT_EQ(*read, Signature::from_data(KeyType::K1, {}));
}

TEST_F(DigestOutOfMemory, ReadingAWifKeyTakesNoRipemd160) {
  failing = Failing::Ripemd160;
  auto wif = PrivateKey::from_str(kDevWif);
  ASSERT_TRUE(wif.ok()) << full_error_message(wif.error());
  EXPECT_EQ(wif->to_string(), kDevPvtK1);
  // A legacy public key's own checksum is RIPEMD-160.
  auto legacy = PublicKey::from_str(kDevPubLegacy);
  ASSERT_FALSE(legacy.ok());
  expect_memory_failure(legacy.error(), kRipemd160Failure);
}

TEST_F(DigestOutOfMemory, SigningTakesNoDigestButATransactionsDigestDoes) {
  auto signature = private_key_.sign_digest(Sha256Digest{1});
  ASSERT_TRUE(signature.ok()) << full_error_message(signature.error());
  EXPECT_EQ(signature->to_string().substr(0, 7), "SIG_K1_");

  chain::Transaction tx;
  tx.chain_id = Checksum256(Sha256Digest{});
  auto digest = tx.sig_digest({});
  ASSERT_FALSE(digest.ok());
  EXPECT_EQ(digest.error().kind(), chain::TransactionError::Kind::Digest);
  expect_memory_failure(digest.error(),
                        "cannot compute the transaction digest: libcrypto cannot compute SHA256: out of memory");
  auto signed_tx = tx.sign(private_key_);
  ASSERT_FALSE(signed_tx.ok());
  EXPECT_TRUE(is_out_of_memory(signed_tx.error()));
}

TEST(OutOfMemoryMark, IsFoundAnywhereInTheChain) {
  EXPECT_TRUE(is_out_of_memory(OutOfMemory()));
  EXPECT_TRUE(is_out_of_memory(InvalidCryptoData(DigestError::out_of_memory("SHA256"))));
  EXPECT_FALSE(is_out_of_memory(InvalidCryptoData(DigestError::failed("SHA256"))));
  EXPECT_FALSE(is_out_of_memory(TextError("out of memory")));
}

}  // namespace
