#pragma once
// Public keys, private keys and signatures: a key type and a fixed number of
// opaque data bytes, with their text and binary forms, and the signing of
// 32-byte digests with K1 private keys.
//
// Text form: "{prefix}_{tag}_{base58 of data and checksum}", the checksum
// being the first 4 bytes of RIPEMD-160 over the data and the tag. Public keys
// are also read in the legacy "EOS..." form, private keys in WIF.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "pelk/abiserializable.hpp"
#include "pelk/base58.hpp"
#include "pelk/digest.hpp"
#include "pelk/error.hpp"
#include "pelk/result.hpp"
#include "pelk/wipe.hpp"

namespace pelk {

// The longest base58 part of a key or signature text that is decoded: well
// above what any of them takes, so that a long text is refused before the
// decoding, whose cost grows with the square of the length.
inline constexpr std::size_t kMaxKeyBase58Length = 128;

enum class KeyType : std::uint8_t { K1 = 0, R1 = 1, WebAuthn = 2 };

// The checksum inside a key text: the first 4 bytes of RIPEMD-160 over the
// data bytes and, but in the legacy forms, the type tag.
using KeyChecksum = std::array<std::uint8_t, 4>;

// "K1", "R1", "WA": the tag inside texts and checksums.
std::string_view key_type_tag(KeyType type);
// "K1", "R1", "WebAuthn".
std::string_view key_type_debug_name(KeyType type);

class InvalidCryptoData final : public Error {
 public:
  // CannotSign is ours: signing with a key that cannot sign. So is Digest:
  // libcrypto could not compute a checksum ("cannot compute a checksum",
  // caused by the DigestError).
  enum class Kind { KeyTypeIndex, NotCryptoData, InvalidDataSize, InvalidHash, Base58Error, CannotSign, Digest };

  static InvalidCryptoData key_type_index(std::uint8_t index) { return {Kind::KeyTypeIndex, index, {}, {}, nullptr}; }
  static InvalidCryptoData not_crypto_data(std::string message) {
    return {Kind::NotCryptoData, 0, std::move(message), {}, nullptr};
  }
  static InvalidCryptoData invalid_data_size(std::string message) {
    return {Kind::InvalidDataSize, 0, std::move(message), {}, nullptr};
  }
  static InvalidCryptoData invalid_hash(std::string hash, std::string expected) {
    return {Kind::InvalidHash, 0, std::move(hash), std::move(expected), nullptr};
  }
  static InvalidCryptoData cannot_sign(std::string reason) { return {Kind::CannotSign, 0, std::move(reason), {}, nullptr}; }
  InvalidCryptoData(Base58Error source) : InvalidCryptoData(Kind::Base58Error, 0, {}, {}, make_cause(std::move(source))) {}
  InvalidCryptoData(DigestError source) : InvalidCryptoData(Kind::Digest, 0, {}, {}, make_cause(std::move(source))) {}

  Kind kind() const { return kind_; }
  // The offending key-type byte (KeyTypeIndex).
  std::uint8_t index() const { return index_; }
  // The message of NotCryptoData and InvalidDataSize, the reason of CannotSign.
  const std::string& text() const { return first_; }
  // The checksum computed from the data and the one found in the input
  // (InvalidHash), 8 hex digits each.
  const std::string& hash() const { return first_; }
  const std::string& expected() const { return second_; }

  std::string message() const override;
  const Error* cause() const override { return source_.get(); }
  // The variant's name and its fields: "InvalidHash { hash: \"..\", expected: \"..\" }".
  std::string debug_string() const;

 private:
  InvalidCryptoData(Kind kind, std::uint8_t index, std::string first, std::string second, ErrorPtr source)
      : kind_(kind), index_(index), first_(std::move(first)), second_(std::move(second)), source_(std::move(source)) {}
  Kind kind_;
  std::uint8_t index_;
  std::string first_;
  std::string second_;
  ErrorPtr source_;
};

struct PublicKeyType {
  static constexpr std::size_t size = 33;
  static constexpr std::string_view name = "public key";
  static constexpr std::string_view prefix = "PUB";
};
struct PrivateKeyType {
  static constexpr std::size_t size = 32;
  static constexpr std::string_view name = "private key";
  static constexpr std::string_view prefix = "PVT";
};
struct SignatureType {
  static constexpr std::size_t size = 65;
  static constexpr std::string_view name = "signature";
  static constexpr std::string_view prefix = "SIG";
};

template <class Kind>
class CryptoData {
 public:
  static constexpr std::size_t kSize = Kind::size;
  static constexpr bool kSecret = std::is_same_v<Kind, PrivateKeyType>;
  using Data = std::array<std::uint8_t, kSize>;

  CryptoData(const CryptoData&) = default;
  CryptoData& operator=(const CryptoData&) = default;
  ~CryptoData() {
    if constexpr (kSecret) {
      secure_wipe(data_);
      if (text_checksum_) secure_wipe(*text_checksum_);
    }
  }

  // The value of that key type holding data.
  static CryptoData from_data(KeyType type, const Data& data) { return CryptoData(type, data, std::nullopt); }

  // Reads the text form; public keys also in the legacy "EOS" form, private
  // keys also as WIF (any text without "_"). An unrecognised text is quoted in
  // the error unless it may hold a private key (may_hold_private_key). A
  // base58 part longer than kMaxKeyBase58Length is refused before it is
  // decoded.
  static Result<CryptoData, InvalidCryptoData> from_str(std::string_view text);

  // Exactly kSize bytes, else InvalidDataSize.
  static Result<Data, InvalidCryptoData> vec_to_data(std::span<const std::uint8_t> bytes);

  KeyType key_type() const { return type_; }
  const Data& data() const { return data_; }

  // The text form. WebAuthn values, which only the binary form can carry,
  // print with the tag "WA"; such texts are not read back. A value read from
  // a K1 or R1 text prints with the checksum that text held; any other takes
  // it with own_ripemd160, so printing cannot fail.
  std::string to_string() const;

  // The key-type byte, then the data bytes.
  void to_bin(Bytes& out) const;
  // A key-type byte above 2 fails with KeyTypeIndex as the cause of
  // SerializeError's InvalidCryptoData; the byte stays consumed.
  static Result<CryptoData, SerializeError> from_bin(ByteStream& stream);

  // Public keys and signatures are serialized as their text form; private
  // keys have no serialized form, so that no writer prints one by accident.
  template <class W>
    requires(!std::is_same_v<Kind, PrivateKeyType>)
  void serialize(W& w) const {
    w.string(to_string());
  }

  // A canonical recoverable signature of the digest: RFC 6979 nonces, so the
  // same key and digest always give the same signature. Fails with
  // CannotSign for a key that is not K1 or not a valid secp256k1 secret key.
  // (The constraints spell out the test kSecret holds: Clang 14 does not find
  // class members in the constraint of an out-of-line definition.)
  Result<CryptoData<SignatureType>, InvalidCryptoData> sign_digest(std::span<const std::uint8_t, 32> digest) const
    requires std::is_same_v<Kind, PrivateKeyType>;

  // The development node's well-known key, a build-time setting.
  static Result<CryptoData, InvalidCryptoData> eosio_dev()
    requires std::is_same_v<Kind, PrivateKeyType>;

  // The same key type and data; how the value was read does not count.
  friend bool operator==(const CryptoData& a, const CryptoData& b) { return a.type_ == b.type_ && a.data_ == b.data_; }

 private:
  CryptoData(KeyType type, const Data& data, const std::optional<KeyChecksum>& text_checksum)
      : type_(type), data_(data), text_checksum_(text_checksum) {}
  // The value from bytes read from a text, with the checksum of its text
  // form when that text held it.
  static Result<CryptoData, InvalidCryptoData> from_key_data(KeyType type, std::vector<std::uint8_t>& bytes,
                                                             const std::optional<KeyChecksum>& text_checksum);

  KeyType type_;
  Data data_;
  // The checksum that the text form ends with, kept from the text the value
  // was read from when it held it: reading a key does not pay for printing.
  std::optional<KeyChecksum> text_checksum_;
};

using PublicKey = CryptoData<PublicKeyType>;
using PrivateKey = CryptoData<PrivateKeyType>;
using Signature = CryptoData<SignatureType>;

extern template class CryptoData<PublicKeyType>;
extern template class CryptoData<PrivateKeyType>;
extern template class CryptoData<SignatureType>;

// "{tag}_{base58 of data and its checksum}".
std::string key_data_to_string(std::span<const std::uint8_t> data, std::string_view tag);

// The data bytes of a base58 text whose last 4 decoded bytes are the checksum
// over the data and the tag (the data alone without a tag: the legacy form).
Result<std::vector<std::uint8_t>, InvalidCryptoData> string_to_key_data(std::string_view text,
                                                                        std::optional<std::string_view> tag);

// Whether the text is a public key or a signature in a text form that reads
// back, checksum and size included: "EOS...", "PUB_K1_...", "PUB_R1_...",
// "SIG_K1_..." or "SIG_R1_...". What may_hold_private_key lets through.
bool is_public_key_or_signature_text(std::string_view text);

// The key bytes of a WIF text (32 for a valid key); the checksum may be a
// double or a single SHA-256, and the version byte is not checked.
Result<std::vector<std::uint8_t>, InvalidCryptoData> from_wif(std::string_view text);

}  // namespace pelk
