/*
 * Tests the text, binary and signing forms of PublicKey, PrivateKey and Signature. Text cases
 * parse a form, check the key type and bytes, print the result and parse the printed text back.
 * Error tables compare full messages, including the redaction of texts that may hold a private key
 * and the base58 length limit. Binary tests check the key-type byte followed by the data, how far
 * a failed read advances the stream, and that tracing a private-key read never shows its bytes.
 * Signing tests compare sign_digest against a reference built directly on libsecp256k1 through the
 * shared test_context, then recover the public key, verify, and sign from several threads at once.
 */
#include <gtest/gtest.h>
#include <secp256k1.h>
#include <secp256k1_recovery.h>

#include <string>
#include <thread>
#include <vector>

#include "pelk/diag.hpp"
#include "pelk/digest.hpp"
#include "pelk/hex.hpp"
#include "pelk/types/crypto.hpp"

namespace pelk {
namespace {

// The development node's key in its three texts, its bytes and its public key.
constexpr std::string_view kDevWif = "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3";
constexpr std::string_view kDevPvtK1 = "PVT_K1_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzMqUt3V";
// The 32 key bytes that both private texts above must decode to; kDevPubHex is the 33-byte
// compressed public key they must lead to.
constexpr std::string_view kDevKeyHex = "d2653ff7cbb2d8ff129ac27ef5781ce68b2558c41a74af1f2ddca635cbeef07d";
constexpr std::string_view kDevPubLegacy = "EOS6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5GDW5CV";
constexpr std::string_view kDevPubK1 = "PUB_K1_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5BoDq63";
constexpr std::string_view kDevPubHex = "02c0ded2bc1f1305fb0faac5e6c03ee3a1924234985427b6167ca569d13df435cf";

// The function-local static is created once, even when threads call this at the same time, and is
// never destroyed. public_key_of, reference_sign and recover all share it, and the flags allow
// both signing and verifying.
const secp256k1_context* test_context() {
  static const secp256k1_context* const context =
      secp256k1_context_create(SECP256K1_CONTEXT_SIGN | SECP256K1_CONTEXT_VERIFY);
  return context;
}

template <class T>
T parse(std::string_view text) {
  // from_str returns a Result; a failure records a non-fatal error that names the text and its
  // message.
  auto parsed = T::from_str(text);
  EXPECT_TRUE(parsed.ok()) << text << ": " << full_error_message(parsed.error());
  return std::move(parsed).value();
}

template <std::size_t N>
std::array<std::uint8_t, N> bytes_from_hex(std::string_view hex) {
  // out starts zeroed, and from_hex_exact fills it from the hex text, which must hold exactly N
  // bytes.
  std::array<std::uint8_t, N> out{};
  EXPECT_TRUE(from_hex_exact(hex, out).ok()) << hex;
  return out;
}

// The compressed public key, derived by libsecp256k1.
PublicKey::Data public_key_of(const PrivateKey& key) {
  secp256k1_pubkey pubkey;
  // pubkey_create returns 1 only for a valid secret key, so this check also fails for keys outside
  // the curve's range.
  EXPECT_EQ(secp256k1_ec_pubkey_create(test_context(), &pubkey, key.data().data()), 1);
  PublicKey::Data out{};
  // size goes in as the buffer's capacity and comes back as the bytes written, 33 for the
  // compressed form.
  std::size_t size = out.size();
  secp256k1_ec_pubkey_serialize(test_context(), out.data(), &size, &pubkey, SECP256K1_EC_COMPRESSED);
  return out;
}

PrivateKey private_key(std::string_view hex, KeyType type = KeyType::K1) {
  // from_data returns a PrivateKey directly, not a Result, which is how KeysThatCannotSign can
  // build zero, out-of-range, R1 and WebAuthn keys.
  return PrivateKey::from_data(type, bytes_from_hex<32>(hex));
}

// ---------------------------------------------------------------- text forms

struct TextCase {
  // text is read, printed is the form to_string must give, and data_hex is the raw bytes the text
  // decodes to.
  std::string_view text;
  std::string_view printed;
  KeyType type;
  std::string_view data_hex;
};

template <class T>
void expect_text_cases(std::span<const TextCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const T value = parse<T>(c.text);
    EXPECT_EQ(value.key_type(), c.type);
    EXPECT_EQ(to_hex(value.data()), c.data_hex);
    EXPECT_EQ(value.to_string(), c.printed);
    // Parsing the printed form must give back an equal value, so every accepted form prints as one
    // text that reads back.
    EXPECT_EQ(parse<T>(c.printed), value);
  }
}

TEST(CryptoText, PublicKeys) {
  // The legacy text prints in the K1 form, and the R1 text carries the same bytes as K1. Its
  // trailing characters differ because the checksum depends on the prefix, as the mismatch cases
  // in kErrorCases show.
  const TextCase cases[] = {
      {kDevPubLegacy, kDevPubK1, KeyType::K1, kDevPubHex},
      {kDevPubK1, kDevPubK1, KeyType::K1, kDevPubHex},
      {"PUB_R1_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5Bpuyty",
       "PUB_R1_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5Bpuyty", KeyType::R1, kDevPubHex},
      // Leading zero bytes are written as "1".
      {"PUB_K1_116qJFWMMHFy3xDdLmvUeyc2S6FrWRhJP51HsvDYdz9cGX2zo",
       "PUB_K1_116qJFWMMHFy3xDdLmvUeyc2S6FrWRhJP51HsvDYdz9cGX2zo", KeyType::K1,
       "00000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"},
  };
  expect_text_cases<PublicKey>(cases);
}

TEST(CryptoText, PrivateKeys) {
  // Every accepted private-key form, WIF variants included, prints as PVT_K1 and decodes to the
  // same 32 bytes.
  const TextCase cases[] = {
      {kDevWif, kDevPvtK1, KeyType::K1, kDevKeyHex},
      // WIF with a single SHA-256 checksum, and with another version byte.
      {"5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79xoCjBn", kDevPvtK1, KeyType::K1, kDevKeyHex},
      {"3Etnv1mxnxAMLft1kZZA7ZGPmw8CeDCAGzSjrw1PuFy4ZNSB1nA", kDevPvtK1, KeyType::K1, kDevKeyHex},
      {kDevPvtK1, kDevPvtK1, KeyType::K1, kDevKeyHex},
      {"PVT_R1_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzRhKUXU",
       "PVT_R1_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzRhKUXU", KeyType::R1, kDevKeyHex},
  };
  expect_text_cases<PrivateKey>(cases);
}

TEST(CryptoText, Signatures) {
  // 65 bytes: a header byte followed by 64 bytes of r and s.
  const auto data = bytes_from_hex<65>(
      "1f0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20"
      "2122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e3f40");
  for (KeyType type : {KeyType::K1, KeyType::R1}) {
    SCOPED_TRACE(key_type_debug_name(type));
    const Signature signature = Signature::from_data(type, data);
    const std::string text = signature.to_string();
    // Tags are two characters, so "SIG_" + tag + "_" is exactly seven characters.
    EXPECT_EQ(text.substr(0, 7), "SIG_" + std::string(key_type_tag(type)) + "_");
    EXPECT_EQ(parse<Signature>(text), signature);
  }
}

TEST(CryptoText, DevelopmentKeyAndItsPublicKey) {
  // eosio_dev returns a Result, so the key is checked before it is used.
  auto dev = PrivateKey::eosio_dev();
  ASSERT_TRUE(dev.ok()) << full_error_message(dev.error());
  EXPECT_EQ(dev->key_type(), KeyType::K1);
  EXPECT_EQ(to_hex(dev->data()), kDevKeyHex);
  EXPECT_EQ(dev->to_string(), kDevPvtK1);

  // The public key libsecp256k1 derives is the one the legacy text holds.
  EXPECT_EQ(parse<PublicKey>(kDevPubLegacy), PublicKey::from_data(KeyType::K1, public_key_of(*dev)));
}

TEST(CryptoText, WebAuthnValuesPrintWithTheirTagButAreNotRead) {
  // A WebAuthn key prints with the WA tag, but from_str refuses that text, so this type has no
  // text round trip.
  const PublicKey key = PublicKey::from_data(KeyType::WebAuthn, bytes_from_hex<33>(kDevPubHex));
  EXPECT_EQ(key.to_string(), "PUB_WA_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5C4RVrS");
  auto parsed = PublicKey::from_str(key.to_string());
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(full_error_message(parsed.error()), "not crypto data: WebAuthn public keys are not supported");
}

// -------------------------------------------------------------------- errors

enum class Parser { Public, Private, Signature };

struct ErrorCase {
  Parser parser;
  std::string_view text;
  std::string_view message;
};

// On success this returns "parsed", so a text that is wrongly accepted still fails with a readable
// value in the comparison.
std::string parse_error(Parser parser, std::string_view text) {
  switch (parser) {
    case Parser::Public: {
      auto r = PublicKey::from_str(text);
      return r.ok() ? "parsed" : full_error_message(r.error());
    }
    case Parser::Private: {
      auto r = PrivateKey::from_str(text);
      return r.ok() ? "parsed" : full_error_message(r.error());
    }
    case Parser::Signature: {
      auto r = Signature::from_str(text);
      return r.ok() ? "parsed" : full_error_message(r.error());
    }
  }
  // Reached only for a value outside the three enumerators; it also gives the function a return on
  // every path.
  return {};
}

// Base58 character positions are counted from the start of the base58 part, after any prefix:
// "PUB_K1_0abc" fails at byte 0, and "EOS6MR" followed by a two-byte character fails at byte 3. A
// short decoded part fails before any checksum is compared. An unknown tag is quoted as the whole
// text.
const ErrorCase kErrorCases[] = {
    {Parser::Public, "EOS", "not crypto data: Invalid length for decoded base58 crypto data, needs to be at least 5, is 0"},
    {Parser::Public, "PUB_K1_", "not crypto data: Invalid length for decoded base58 crypto data, needs to be at least 5, is 0"},
    {Parser::Public, "PUB_K1_2222", "not crypto data: Invalid length for decoded base58 crypto data, needs to be at least 5, is 3"},
    {Parser::Public, "PUB_K2_abc", "not crypto data: PUB_K2_abc"},
    {Parser::Public, "PUB_K1_0abc", "error while decoding base58 data: provided string contained invalid character '0' at byte 0"},
    {Parser::Public, "EOS6MR\xc3\xa9", "error while decoding base58 data: provided string contained non-ascii character starting at byte 3"},
    // The legacy checksum under the "K1" prefix, and a "K1" checksum under "R1".
    {Parser::Public, "PUB_K1_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5GDW5CV",
     "Hashes don't match: actual: 3e288de4 - expected: eb05f9d2"},
    {Parser::Public, "PUB_R1_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5BoDq63",
     "Hashes don't match: actual: 3f4cc4f6 - expected: 3e288de4"},
    {Parser::Public, "PUB_K1_2TwchqM8HZAr4KxjTRnak7HnGbSJxPhDr3VPzXUZXDg61hGjux",
     "wrong size for public key, needs to be 33 but is: 32"},
    {Parser::Public, "PUB_WA_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5C4RVrS",
     "not crypto data: WebAuthn public keys are not supported"},
    {Parser::Private, "", "not crypto data: Invalid length for decoded base58 crypto data, needs to be at least 5, is 0"},
    {Parser::Private, "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79vQqXpK",
     "Hashes don't match: actual: aa08644a - expected: 00000000"},
    // WIF with the compression marker after the key.
    {Parser::Private, "L4Gh6zmE7MGoBuRnbyAJajH8xGME9BdL2yAgsYrcXKnaANtNqMhs",
     "wrong size for private key, needs to be 32 but is: 33"},
    {Parser::Private, "PVT_K1_0abc", "error while decoding base58 data: provided string contained invalid character '0' at byte 0"},
    {Parser::Private, "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD0",
     "error while decoding base58 data: provided string contained invalid character '0' at byte 50"},
    {Parser::Private, "PVT_WA_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzMqUt3V",
     "not crypto data: WebAuthn private keys are not supported"},
    {Parser::Signature, "SIG_K1_", "not crypto data: Invalid length for decoded base58 crypto data, needs to be at least 5, is 0"},
    {Parser::Signature, "SIG_K1_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzMqUt3V",
     "wrong size for signature, needs to be 65 but is: 32"},
    {Parser::Signature, "SIG_WA_abc", "not crypto data: WebAuthn signatures are not supported"},
    {Parser::Signature, "SIG_XX_abc", "not crypto data: SIG_XX_abc"},
    // No legacy form and no WIF for signatures.
    {Parser::Signature, "EOS6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5GDW5CV",
     "not crypto data: EOS6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5GDW5CV"},
};

// Each case goes through parse_error, so a text that is accepted shows up as "parsed" instead of a
// message.
TEST(CryptoText, ErrorMessages) {
  for (const auto& c : kErrorCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_error(c.parser, c.text), c.message);
  }
}

// Texts that may hold a private key are never quoted, whichever parser
// rejects them.
TEST(CryptoText, NoMessageQuotesAPrivateKey) {
  // The prefix check ignores case and surrounding whitespace, and a WIF-shaped body is redacted
  // even with a character added before or after it. A public or signature prefix whose body does
  // not read back is also redacted. kDevPubK1 given to the private parser, and a signature text
  // given to the public parser, are quoted because each reads back as its own kind.
  const ErrorCase cases[] = {
      {Parser::Private, "PVT_K2_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzMqUt3V", "not crypto data: <redacted>"},
      {Parser::Private, "pvt_k1_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzMqUt3V", "not crypto data: <redacted>"},
      {Parser::Public, kDevWif, "not crypto data: <redacted>"},
      {Parser::Public, " 5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3\n", "not crypto data: <redacted>"},
      {Parser::Public, kDevPvtK1, "not crypto data: <redacted>"},
      {Parser::Signature, kDevWif, "not crypto data: <redacted>"},
      {Parser::Signature, " pVt_K1_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzMqUt3V", "not crypto data: <redacted>"},
      // A character added before or after a WIF key.
      {Parser::Public, "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3_", "not crypto data: <redacted>"},
      {Parser::Public, "K1_5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3", "not crypto data: <redacted>"},
      {Parser::Signature, "x5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3", "not crypto data: <redacted>"},
      // A key behind the start of a public key or a signature, and any such
      // text that does not read back, is judged as any other text.
      {Parser::Public, "eosio_5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3", "not crypto data: <redacted>"},
      {Parser::Public, "sig_5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3", "not crypto data: <redacted>"},
      {Parser::Private, "PUB_K1_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzMqUt3V", "not crypto data: <redacted>"},
      {Parser::Signature, "SIG_EOS6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5GDW5CV", "not crypto data: <redacted>"},
      {Parser::Public, "PUB_K2_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5BoDq63", "not crypto data: <redacted>"},
      {Parser::Public, "pub_k1_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5BoDq63", "not crypto data: <redacted>"},
      // Public-key and signature texts that read back, short texts and the
      // empty text are quoted.
      {Parser::Public, "", "not crypto data: "},
      {Parser::Private, kDevPubK1, "not crypto data: PUB_K1_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5BoDq63"},
      {Parser::Public,
       "SIG_K1_JzZkMpaBQvEFyzBNyMrzEgHHxmmji3Viht5YhxRAybVz4dHX4HBoXKRohQeyRixv1RbnN4wQpoggX2DwK7pCiz3vbWCNvi",
       "not crypto data: "
       "SIG_K1_JzZkMpaBQvEFyzBNyMrzEgHHxmmji3Viht5YhxRAybVz4dHX4HBoXKRohQeyRixv1RbnN4wQpoggX2DwK7pCiz3vbWCNvi"},
      {Parser::Private, "PVT_K2_abc", "not crypto data: PVT_K2_abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_error(c.parser, c.text), c.message);
  }
}

// A base58 part is checked character by character, then refused when longer
// than any key or signature before it is decoded, so a long text costs no
// more than reading it: four million characters here.
TEST(CryptoText, LongBase58PartsAreRefusedBeforeDecoding) {
  // over is one character past the limit, and the messages below say 129 characters, so the limit
  // is 128.
  const std::string limit = std::to_string(kMaxKeyBase58Length);
  const std::string huge(4'000'000, '2');
  const std::string over(kMaxKeyBase58Length + 1, '2');
  // Each '1' is a base58 zero digit, so this text decodes to a run of zero bytes and fails only at
  // the checksum.
  const std::string at(kMaxKeyBase58Length, '1');
  const std::string too_long = "not crypto data: base58 text of ";
  struct Case {
    Parser parser;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {Parser::Public, "PUB_K1_" + huge, too_long + "4000000 characters is longer than the limit of " + limit},
      {Parser::Public, "EOS" + over, too_long + "129 characters is longer than the limit of " + limit},
      {Parser::Private, over, too_long + "129 characters is longer than the limit of " + limit},
      {Parser::Private, "PVT_R1_" + huge, too_long + "4000000 characters is longer than the limit of " + limit},
      {Parser::Signature, "SIG_K1_" + over, too_long + "129 characters is longer than the limit of " + limit},
      // Every character is checked before the length.
      {Parser::Public, "PUB_K1_" + huge + "0",
       "error while decoding base58 data: provided string contained invalid character '0' at byte 4000000"},
      // At the limit, the text is decoded: 128 zero bytes.
      {Parser::Public, "PUB_K1_" + at, "Hashes don't match: actual: 64ba277d - expected: 00000000"},
      {Parser::Private, at, "Hashes don't match: actual: 130982ff - expected: 00000000"},
  };
  for (const auto& c : cases) {
    // Only the first 20 characters go into the trace, so a failure does not print a
    // four-million-character text.
    SCOPED_TRACE(c.text.substr(0, 20));
    EXPECT_EQ(parse_error(c.parser, c.text), c.message);
  }
}

TEST(CryptoError, DebugForms) {
  struct Case {
    InvalidCryptoData error;
    std::string_view debug;
  };
  // NotCryptoData escapes quotes inside its message, and a base58 failure nests the character and
  // its index under "source".
  const Case cases[] = {
      {InvalidCryptoData::key_type_index(3), "KeyTypeIndex { index: 3 }"},
      {InvalidCryptoData::not_crypto_data("PUB_K2_\"x\""), "NotCryptoData { message: \"PUB_K2_\\\"x\\\"\" }"},
      {InvalidCryptoData::invalid_data_size("wrong size"), "InvalidDataSize { message: \"wrong size\" }"},
      {InvalidCryptoData::invalid_hash("3e288de4", "eb05f9d2"),
       "InvalidHash { hash: \"3e288de4\", expected: \"eb05f9d2\" }"},
      {PublicKey::from_str("PUB_K1_0").error(), "Base58Error { source: InvalidCharacter { character: '0', index: 0 } }"},
      {InvalidCryptoData::cannot_sign("reason"), "CannotSign { reason: \"reason\" }"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.debug);
    EXPECT_EQ(c.error.debug_string(), c.debug);
  }
}

TEST(CryptoText, SizeCheckOfByteLists) {
  // vec_to_data accepts only the exact sizes: 33 for a public key, 32 for a private key and 65 for
  // a signature; any other length, zero included, gets a size message.
  EXPECT_TRUE(PublicKey::vec_to_data(std::vector<std::uint8_t>(33)).ok());
  EXPECT_EQ(full_error_message(PrivateKey::vec_to_data(std::vector<std::uint8_t>(31)).error()),
            "wrong size for private key, needs to be 32 but is: 31");
  EXPECT_EQ(full_error_message(Signature::vec_to_data({}).error()), "wrong size for signature, needs to be 65 but is: 0");
}

// --------------------------------------------------------------- binary form

TEST(CryptoBinary, KeyTypeByteThenData) {
  // The binary form is one key-type byte, 00 for K1 and 01 for R1 here, followed by the raw data,
  // so a signature takes 1 + 65 = 66 bytes.
  const PublicKey public_key = parse<PublicKey>(kDevPubK1);
  Bytes out;
  public_key.to_bin(out);
  EXPECT_EQ(out.to_hex(), "00" + std::string(kDevPubHex));

  const Signature signature = Signature::from_data(KeyType::R1, Signature::Data{0xaa});
  Bytes sig_out;
  signature.to_bin(sig_out);
  ASSERT_EQ(sig_out.size(), 66u);
  EXPECT_EQ(sig_out[0], 0x01);
  EXPECT_EQ(sig_out[1], 0xaa);

  ByteStream stream(sig_out.view());
  auto read = Signature::from_bin(stream);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, signature);
  // Nothing is left in the stream, so from_bin reads exactly the 66 bytes to_bin wrote.
  EXPECT_EQ(stream.remaining(), 0u);

  // WebAuthn private keys have no text form, but their binary form still round-trips.
  const PrivateKey web_authn = private_key(kDevKeyHex, KeyType::WebAuthn);
  Bytes key_out;
  web_authn.to_bin(key_out);
  ByteStream key_stream(key_out.view());
  EXPECT_EQ(*PrivateKey::from_bin(key_stream), web_authn);
}

TEST(CryptoBinary, ReadErrors) {
  struct Case {
    std::string_view hex;
    std::string_view message;
    std::size_t consumed;
  };
  // An unknown type index fails after its one byte is consumed. "0002" reads the K1 type, then
  // finds only 1 of the 33 data bytes, and the position stays at 1, so the short data read does
  // not advance the stream.
  const Case cases[] = {
      {"0300", "invalid crypto data: invalid key type index: 3", 1},
      {"ff", "invalid crypto data: invalid key type index: 255", 1},
      {"", "stream error: stream ended, tried to read 1 byte(s) but only 0 available", 0},
      {"0002", "stream error: stream ended, tried to read 33 byte(s) but only 1 available", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex);
    const Bytes bytes = Bytes::from_hex(c.hex).value();
    ByteStream stream(bytes.view());
    auto read = PublicKey::from_bin(stream);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(full_error_message(read.error()), c.message);
    EXPECT_EQ(stream.position(), c.consumed);
  }
}

class RecordingSink final : public diag::Sink {
 public:
  // Returning true for every level and target sends every event to event(), which appends one
  // "name=value" line per field.
  bool enabled(diag::Level, std::string_view) const override { return true; }
  void event(const diag::Event& event) override {
    for (const auto& field : event.fields) text += std::string(field.name) + "=" + field.value + "\n";
  }
  std::string text;
};

TEST(CryptoBinary, ReadingAPrivateKeyTracesNoKeyBytes) {
  RecordingSink sink;
  // The sink is global, so it records the events of both reads below.
  diag::set_sink(&sink);
  const Bytes private_bin = Bytes::from_hex("00" + std::string(kDevKeyHex)).value();
  ByteStream private_stream(private_bin.view());
  ASSERT_TRUE(PrivateKey::from_bin(private_stream).ok());
  const std::string private_trace = sink.text;

  sink.text.clear();
  const Bytes public_bin = Bytes::from_hex("00" + std::string(kDevPubHex)).value();
  ByteStream public_stream(public_bin.view());
  ASSERT_TRUE(PublicKey::from_bin(public_stream).ok());
  const std::string public_trace = sink.text;
  // The global sink is detached before the checks below, while sink is still in scope.
  diag::set_sink(nullptr);

  EXPECT_EQ(private_trace.find(kDevKeyHex), std::string::npos) << private_trace;
  // The private read does trace, but with the redaction marker in place of its bytes.
  EXPECT_NE(private_trace.find(diag::kRedacted), std::string::npos) << private_trace;
  // The sink does see the bytes of a public key, so the check above has teeth.
  EXPECT_NE(public_trace.find(kDevPubHex), std::string::npos) << public_trace;
}

// ------------------------------------------------------------------- signing

bool canonical_half(const std::uint8_t* half) { return half[0] < 0x80 && !(half[0] == 0 && half[1] < 0x80); }

// Signs straight through libsecp256k1 as the algorithm is written: no extra
// nonce data first, then the counter 1, 2, ... as 32 bytes of extra data
// (little-endian in bytes 0-7) until r and s are canonical.
struct Reference {
  // The 65-byte signature: header, then r, then s.
  Signature::Data data;
  // Signing calls used, counting the first call made without extra data as 1.
  int attempts;
};
Reference reference_sign(const PrivateKey& key, const Sha256Digest& digest) {
  std::array<std::uint8_t, 32> extra{};
  for (std::uint64_t counter = 0;; ++counter) {
    // counter is written little-endian into bytes 0-7, with the other 24 bytes left zero; counter
    // 2 gives extra[0] = 2.
    for (int i = 0; i < 8; ++i) extra[i] = static_cast<std::uint8_t>(counter >> (8 * i));
    secp256k1_ecdsa_recoverable_signature signature;
    EXPECT_EQ(secp256k1_ecdsa_sign_recoverable(test_context(), &signature, digest.data(), key.data().data(),
                                               secp256k1_nonce_function_rfc6979,
                                               counter == 0 ? nullptr : extra.data()),
              1);
    Reference out{};
    int recovery_id = 0;
    // The 64 compact bytes go at offset 1, leaving byte 0 for the header set below.
    secp256k1_ecdsa_recoverable_signature_serialize_compact(test_context(), out.data.data() + 1, &recovery_id,
                                                            &signature);
    // r is bytes 1-32 and s bytes 33-64. canonical_half needs a first byte below 0x80, and, when
    // that byte is 0, a second byte of at least 0x80.
    if (canonical_half(out.data.data() + 1) && canonical_half(out.data.data() + 33)) {
      // Recovery ids 0-3 become headers 31-34, the range the signing test checks.
      out.data[0] = static_cast<std::uint8_t>(recovery_id + 31);
      out.attempts = static_cast<int>(counter) + 1;
      return out;
    }
  }
}

// The public key recovered from the signature, and whether the signature
// verifies against it.
std::pair<PublicKey::Data, bool> recover(const Signature& signature, const Sha256Digest& digest) {
  const auto& data = signature.data();
  secp256k1_ecdsa_recoverable_signature recoverable;
  // data[0] - 31 turns the header back into the recovery id that parse_compact expects.
  EXPECT_EQ(secp256k1_ecdsa_recoverable_signature_parse_compact(test_context(), &recoverable, data.data() + 1,
                                                                data[0] - 31),
            1);
  secp256k1_pubkey pubkey;
  // Recovery rebuilds the public key from the signature and digest alone; the caller compares it
  // with the key that signed.
  EXPECT_EQ(secp256k1_ecdsa_recover(test_context(), &pubkey, &recoverable, digest.data()), 1);
  PublicKey::Data out{};
  std::size_t size = out.size();
  secp256k1_ec_pubkey_serialize(test_context(), out.data(), &size, &pubkey, SECP256K1_EC_COMPRESSED);
  secp256k1_ecdsa_signature plain;
  // Verification needs a plain signature, so the recoverable one is converted before checking it
  // against the recovered key.
  secp256k1_ecdsa_recoverable_signature_convert(test_context(), &plain, &recoverable);
  return {out, secp256k1_ecdsa_verify(test_context(), &plain, digest.data(), &pubkey) == 1};
}

struct SignCase {
  std::string_view key_hex;
  std::string_view digest_hex;
  int attempts;  // pinned, so the retry path stays exercised
  std::string_view signature;
};

// The first three digests are SHA-256 of "0", "15" and "11": with the
// development key they need 1, 2 and 6 attempts.
const SignCase kSignCases[] = {
    {kDevKeyHex, "5feceb66ffc86f38d952786c6d696c79c2dbc239dd4e91b46729d73a27fb57e9", 1,
     "SIG_K1_KkgmdJ4yic4MZZDvvV7MQEBR6iH5UfmDzrS9n7VrbCSLbPNAS5tjazrbocPwNcVSNWKWF5XfbNyHaiCHzhLMnZqQL6HZdk"},
    {kDevKeyHex, "e629fa6598d732768f7c726b4b621285f9c3b85303900aa912017db7617d8bdb", 2,
     "SIG_K1_JzZkMpaBQvEFyzBNyMrzEgHHxmmji3Viht5YhxRAybVz4dHX4HBoXKRohQeyRixv1RbnN4wQpoggX2DwK7pCiz3vbWCNvi"},
    {kDevKeyHex, "4fc82b26aecb47d2868c4efbe3581732a3e7cbcc6c2efb32062c08170a05eeb8", 6,
     "SIG_K1_KkMTBsu3oP49UR8S2JwnYVyemhmdrGUHEnNbVEjori3GYMofdQuN3ebM1LKoTF7PsMUAvJ24UEfqvPCAnfQ7HwwgXNYctG"},
    // The smallest and the largest secret key.
    {"0000000000000000000000000000000000000000000000000000000000000001",
     "0000000000000000000000000000000000000000000000000000000000000000", 3,
     "SIG_K1_KVXri9PPikm73F7nNQ9qpxkvH1zigrTmMGGBMZAagvxPEk9hmHWbHcyUV7wEXR7mZE9ZTqVCNDQPdTwnzdVCTLNgu9dnnj"},
    {"fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364140",
     "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff", 3,
     "SIG_K1_KfRFjDhndX9S9CEA8sBoZf2bT8yAkMtWEWoJdhFL4k2Gu6PzXZpcFHPUgQKUWnzeFBQfMEQjMtKk4j5UZmGkcVqhJ2S3uk"},
};

TEST(CryptoSign, CanonicalRecoverableDeterministic) {
  // Each case checks the printed text, the header range, that r and s are canonical, equality with
  // the reference bytes and its pinned attempt count, the recovered key with verification, and
  // that a second signing gives the same signature.
  for (const auto& c : kSignCases) {
    SCOPED_TRACE(std::string(c.key_hex) + " " + std::string(c.digest_hex));
    const PrivateKey key = private_key(c.key_hex);
    const auto digest = bytes_from_hex<32>(c.digest_hex);
    auto signed_ = key.sign_digest(digest);
    ASSERT_TRUE(signed_.ok()) << full_error_message(signed_.error());
    const Signature& signature = *signed_;

    EXPECT_EQ(signature.to_string(), c.signature);
    EXPECT_EQ(signature.key_type(), KeyType::K1);
    EXPECT_GE(signature.data()[0], 31);
    EXPECT_LE(signature.data()[0], 34);
    EXPECT_TRUE(canonical_half(signature.data().data() + 1));
    EXPECT_TRUE(canonical_half(signature.data().data() + 33));

    const Reference reference = reference_sign(key, digest);
    EXPECT_EQ(reference.attempts, c.attempts);
    EXPECT_EQ(signature.data(), reference.data);

    const auto [recovered, verifies] = recover(signature, digest);
    EXPECT_EQ(recovered, public_key_of(key));
    EXPECT_TRUE(verifies);

    // Signing the same digest again must give an equal signature, since the nonce comes from RFC
    // 6979 and the fixed counter sequence.
    EXPECT_EQ(*key.sign_digest(digest), signature);
  }
}

TEST(CryptoSign, KeysThatCannotSign) {
  struct Case {
    PrivateKey key;
    std::string_view message;
  };
  // Only K1 keys sign. Among K1 keys, zero, the group order and anything above it are refused as
  // invalid secret keys.
  const Case cases[] = {
      {private_key(kDevKeyHex, KeyType::R1), "cannot sign: only K1 private keys can sign, this one is R1"},
      {private_key(kDevKeyHex, KeyType::WebAuthn), "cannot sign: only K1 private keys can sign, this one is WebAuthn"},
      {private_key("0000000000000000000000000000000000000000000000000000000000000000"),
       "cannot sign: the private key is not a valid secp256k1 secret key"},
      // The group order, and the largest 32-byte number.
      {private_key("fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141"),
       "cannot sign: the private key is not a valid secp256k1 secret key"},
      {private_key("ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"),
       "cannot sign: the private key is not a valid secp256k1 secret key"},
  };
  // The SHA-256 of the empty input; sha256 returns a Result, hence value().
  const Sha256Digest digest = sha256(std::span<const std::uint8_t>()).value();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto signed_ = c.key.sign_digest(digest);
    ASSERT_FALSE(signed_.ok());
    EXPECT_EQ(full_error_message(signed_.error()), c.message);
  }
}

// Run in a process of its own by ctest, so the threads race for the first
// creation of the signing context.
TEST(CryptoSign, ConcurrentFirstUse) {
  const PrivateKey key = private_key(kDevKeyHex);
  const auto digest = bytes_from_hex<32>(kSignCases[2].digest_hex);
  // Each thread writes only its own element, so the threads need no lock; the placeholder K1
  // signatures are all overwritten.
  std::vector<Signature> results(8, Signature::from_data(KeyType::K1, {}));
  std::vector<std::thread> threads;
  for (auto& result : results) {
    // [&] captures this iteration's result by reference; results is never resized, so the
    // reference stays valid.
    threads.emplace_back([&] { result = *key.sign_digest(digest); });
  }
  // All threads are joined before any result is read.
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, results[0]);
  // Besides agreeing with each other, the threads must match the single-threaded reference.
  EXPECT_EQ(results[0].data(), reference_sign(key, digest).data);
}

struct StringWriter {
  std::string out;
  // Only the last string written is kept, which is all the serialization test needs.
  void string(std::string_view text) { out = text; }
};

// True when T has a const serialize member accepting StringWriter, which the static_assert below
// uses to show that PrivateKey has none.
template <class T>
concept Serializable = requires(const T& value, StringWriter& writer) { value.serialize(writer); };
// No writer can print a private key: it has no serialized form.
static_assert(Serializable<PublicKey> && Serializable<Signature> && !Serializable<PrivateKey>);

TEST(CryptoSign, SignaturesAndPublicKeysSerializeAsTheirText) {
  // Signing returns a Result, dereferenced here because the development key is K1 and valid.
  const Signature signature = *private_key(kDevKeyHex).sign_digest(bytes_from_hex<32>(kSignCases[0].digest_hex));
  StringWriter writer;
  signature.serialize(writer);
  EXPECT_EQ(writer.out, signature.to_string());
  // A public key read from legacy text serializes in the PUB_K1 form, the same text to_string
  // gives.
  parse<PublicKey>(kDevPubLegacy).serialize(writer);
  EXPECT_EQ(writer.out, kDevPubK1);
}

}  // namespace
}  // namespace pelk
