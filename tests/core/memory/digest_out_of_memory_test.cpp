// What the callers of the digests return when libcrypto cannot allocate a
// digest context: an error value whose chain ends in OutOfMemory. The
// executable defines libcrypto's EVP_MD_CTX_new itself, which the static core
// linked into it calls in place of the library's, so these tests run in an
// executable of their own.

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

std::atomic<bool> contexts_fail{false};

}  // namespace

extern "C" EVP_MD_CTX* EVP_MD_CTX_new() {
  if (contexts_fail) return nullptr;
  using New = EVP_MD_CTX* (*)();
  static const auto library_new = reinterpret_cast<New>(dlsym(RTLD_NEXT, "EVP_MD_CTX_new"));
  return library_new();
}

namespace {

using namespace pelk;

constexpr char kDevPubK1[] = "PUB_K1_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5BoDq63";
constexpr char kDevWif[] = "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3";
constexpr char kRipemd160Failure[] = "cannot compute a checksum: libcrypto cannot compute RIPEMD160: out of memory";

// Everything is made before the failures begin: values to print and sign,
// and the algorithms, which are fetched on first use.
class DigestOutOfMemory : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sha256(Bytes().view()).ok() && ripemd160(Bytes().view()).ok());
    contexts_fail = true;
  }
  void TearDown() override { contexts_fail = false; }

  template <class E>
  static void expect_memory_failure(const E& error, const std::string& message) {
    EXPECT_EQ(full_error_message(error), message);
    EXPECT_TRUE(is_out_of_memory(error));
  }

  const PublicKey key_ = PublicKey::from_str(kDevPubK1).value();
  const PrivateKey private_key_ = PrivateKey::eosio_dev().value();
  Bytes signature_bin_ = [] {
    Bytes out;
    Signature::from_data(KeyType::K1, {}).value().to_bin(out);
    return out;
  }();
};

TEST_F(DigestOutOfMemory, DigestsFailWithOutOfMemoryAsTheirCause) {
  auto digest = sha256(Bytes().view());
  ASSERT_FALSE(digest.ok());
  expect_memory_failure(digest.error(), "libcrypto cannot compute SHA256: out of memory");
  auto ripemd = ripemd160({Bytes().view(), Bytes().view()});
  ASSERT_FALSE(ripemd.ok());
  expect_memory_failure(ripemd.error(), "libcrypto cannot compute RIPEMD160: out of memory");
}

TEST_F(DigestOutOfMemory, KeysAreNotMadeButPrintWithTheChecksumTakenWhenMade) {
  auto parsed = PublicKey::from_str(kDevPubK1);
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error().kind(), InvalidCryptoData::Kind::Digest);
  expect_memory_failure(parsed.error(), kRipemd160Failure);

  auto wif = PrivateKey::from_str(kDevWif);
  ASSERT_FALSE(wif.ok());
  expect_memory_failure(wif.error(), "cannot compute a checksum: libcrypto cannot compute SHA256: out of memory");

  auto made = Signature::from_data(KeyType::R1, {});
  ASSERT_FALSE(made.ok());
  expect_memory_failure(made.error(), kRipemd160Failure);
  auto text = key_data_to_string(key_.data(), "K1");
  ASSERT_FALSE(text.ok());
  expect_memory_failure(text.error(), kRipemd160Failure);

  ByteStream stream(signature_bin_.view());
  auto read = Signature::from_bin(stream);
  ASSERT_FALSE(read.ok());
  expect_memory_failure(read.error(), std::string("invalid crypto data: ") + kRipemd160Failure);

  EXPECT_EQ(key_.to_string(), kDevPubK1);
}

TEST_F(DigestOutOfMemory, SigningFailsWithTheDigestError) {
  auto signature = private_key_.sign_digest(Sha256Digest{1});
  ASSERT_FALSE(signature.ok());
  expect_memory_failure(signature.error(), kRipemd160Failure);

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
