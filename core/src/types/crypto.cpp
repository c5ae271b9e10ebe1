/*
 * Converts public keys, private keys and signatures between raw bytes, their checked base58 text
 * forms and the binary wire form, and signs digests with K1 private keys through libsecp256k1. The
 * text forms are "{prefix}_{tag}_{base58}" with a 4-byte RIPEMD-160 checksum over the data and
 * tag, and the legacy "EOS..." public key with a checksum over the data alone. Private keys can
 * also be WIF, which uses a double SHA-256 checksum. Parsing runs text_form, then decode_checked
 * with read_key_data or read_wif, then from_key_data. Printing runs text_checksum and then
 * append_key_data into a string reserved in advance. Buffers that may hold private key bytes are
 * wiped with secure_wipe or WipeOnExit, unless they are handed to the caller.
 */
#include "pelk/types/crypto.hpp"

#include <secp256k1.h>
#include <secp256k1_recovery.h>

#include <algorithm>

#include "pelk/diag.hpp"
#include "pelk/digest.hpp"
#include "pelk/dev_key.hpp"
#include "pelk/hex.hpp"
#include "pelk/ripemd160.hpp"
#include "pelk/secret.hpp"
#include "pelk/text.hpp"

namespace pelk {
namespace {

constexpr std::size_t kChecksumSize = std::tuple_size_v<KeyChecksum>;

// A signature's 69 bytes take at most 95 characters, a compressed WIF key 52.
static_assert(base58_max_length(SignatureType::size + kChecksumSize) < kMaxKeyBase58Length);

// Views the text's characters as bytes without copying them, so a tag can be hashed.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Gives the hex of only the first 4 bytes, the part a checksum compares, for use in error
// messages.
std::string checksum_hex(std::span<const std::uint8_t> digest) { return to_hex(digest.first(kChecksumSize)); }

// Decodes base58 into out; at least a checksum and one data byte. Every
// character is checked first, then the length, so that a long text is
// refused before the decoding, whose cost grows with its square.
Result<void, InvalidCryptoData> decode_checked(std::string_view text, std::vector<std::uint8_t>& out) {
  PELK_TRY_VOID(base58_check(text));
  if (text.size() > kMaxKeyBase58Length) {
    return fail(InvalidCryptoData::not_crypto_data("base58 text of " + std::to_string(text.size()) +
                                                   " characters is longer than the limit of " +
                                                   std::to_string(kMaxKeyBase58Length)));
  }
  out = base58_decode_checked(text);
  // Four bytes or fewer would leave no data once the checksum is split off.
  if (out.size() <= kChecksumSize) {
    return fail(InvalidCryptoData::not_crypto_data(
        "Invalid length for decoded base58 crypto data, needs to be at least 5, is " + std::to_string(out.size())));
  }
  return {};
}

// Leaves the data bytes in out and returns the checksum it verified, which
// is the text form's when a tag was given. Bytes dropped from out stay in its
// capacity until the caller wipes it.
Result<KeyChecksum, InvalidCryptoData> read_key_data(std::string_view text, std::optional<std::string_view> tag,
                                                     std::vector<std::uint8_t>& out) {
  PELK_TRY_VOID(decode_checked(text, out));
  const auto all = std::span<const std::uint8_t>(out);
  const auto data = all.first(all.size() - kChecksumSize);
  const auto checksum = all.last(kChecksumSize);
  // The stored checksum must equal the first 4 bytes of RIPEMD-160 over the data followed by the
  // tag's bytes. With no tag, the hash covers the data alone.
  PELK_TRY(const Ripemd160Digest digest, ripemd160({data, bytes_of(tag.value_or(""))}));
  if (!std::equal(checksum.begin(), checksum.end(), digest.begin())) {
    // The error lists the computed hash first and the stored checksum second.
    return fail(InvalidCryptoData::invalid_hash(checksum_hex(digest), to_hex(checksum)));
  }
  KeyChecksum verified;
  std::copy(checksum.begin(), checksum.end(), verified.begin());
  // Shrinks out to just the data bytes. The checksum is copied into verified first, because the
  // spans above point into out.
  out.resize(data.size());
  return verified;
}

Result<void, InvalidCryptoData> read_wif(std::string_view text, std::vector<std::uint8_t>& out) {
  PELK_TRY_VOID(decode_checked(text, out));
  const auto all = std::span<const std::uint8_t>(out);
  const auto payload = all.first(all.size() - kChecksumSize);
  const auto checksum = all.last(kChecksumSize);
  // The checksum is compared with the first 4 bytes of SHA-256 applied twice and also of SHA-256
  // applied once. A match with either is accepted.
  auto once = sha256(payload);
  if (!once.ok()) return fail(std::move(once).error());
  auto twice = sha256(*once);
  if (!twice.ok()) {
    // The single hash is wiped on every way out, including this failure.
    secure_wipe(*once);
    return fail(std::move(twice).error());
  }
  const bool matches = std::equal(checksum.begin(), checksum.end(), twice->begin()) ||
                       std::equal(checksum.begin(), checksum.end(), once->begin());
  // The mismatch text is built before the digests are wiped, because it is formed from the double
  // hash.
  std::string hash = matches ? std::string() : checksum_hex(*twice);
  secure_wipe(*once);
  secure_wipe(*twice);
  if (!matches) return fail(InvalidCryptoData::invalid_hash(std::move(hash), to_hex(checksum)));
  // Drop the checksum and the version byte.
  out.resize(payload.size());
  // For example, 37 decoded bytes become 33 once the checksum is dropped, and 32 once the first
  // byte is erased.
  out.erase(out.begin());
  return {};
}

// The rest of text after "{prefix}_{tag}_", if it begins so.
std::optional<std::string_view> after_prefix(std::string_view text, std::string_view prefix, std::string_view tag) {
  // The size check keeps the '_' after the tag within bounds. For prefix "X" and tag "K1",
  // "X_K1_abc" gives "abc", and "X_K1_" gives an empty rest.
  if (text.size() < prefix.size() + tag.size() + 2 || !text.starts_with(prefix)) return std::nullopt;
  text.remove_prefix(prefix.size());
  if (text[0] != '_' || !text.substr(1).starts_with(tag) || text[1 + tag.size()] != '_') return std::nullopt;
  return text.substr(tag.size() + 2);
}

// Where a text in one of Kind's checked forms keeps its base58 part, and
// the tag its checksum covers (none for a legacy public key).
struct TextForm {
  KeyType type;
  // The text after the prefix and tag, or after "EOS" in the legacy form.
  std::string_view base58;
  // read_key_data hashes this after the data; it is nullopt for the legacy form.
  std::optional<std::string_view> tag;
};

// "{prefix}_K1_...", "{prefix}_R1_..." and, for public keys, "EOS...".
template <class Kind>
std::optional<TextForm> text_form(std::string_view text) {
  if constexpr (std::is_same_v<Kind, PublicKeyType>) {
    // The legacy public key form is always K1, and its checksum covers no tag.
    if (text.starts_with("EOS")) return TextForm{KeyType::K1, text.substr(3), std::nullopt};
  }
  // K1 is tried before R1. A WebAuthn tag matches neither, and from_str refuses it with its own
  // message.
  for (KeyType type : {KeyType::K1, KeyType::R1}) {
    const std::string_view tag = key_type_tag(type);
    if (auto rest = after_prefix(text, Kind::prefix, tag)) return TextForm{type, *rest, tag};
  }
  return std::nullopt;
}

// Whether the text is in one of Kind's checked forms and reads as Kind's
// size of data. The bytes are wiped: the text may hold a private key.
template <class Kind>
bool reads_as(std::string_view text) {
  const auto form = text_form<Kind>(text);
  if (!form) return false;
  std::vector<std::uint8_t> bytes;
  WipeOnExit wipe_bytes(bytes);
  // Passes only if the checksum matches and the data is exactly Kind::size bytes.
  return read_key_data(form->base58, form->tag, bytes).ok() && bytes.size() == Kind::size;
}

// The most characters "{tag}_{base58 of data and checksum}" takes.
std::size_t key_data_text_length(std::size_t data_size, std::string_view tag) {
  // Both callers use this only to reserve room, so an upper bound is enough.
  return tag.size() + 1 + base58_max_length(data_size + kChecksumSize);
}

// The checksum of the text form: the first 4 bytes of RIPEMD-160 over the
// data and the tag, taken without libcrypto so that printing cannot fail.
KeyChecksum text_checksum(std::span<const std::uint8_t> data, std::string_view tag) {
  Ripemd160Digest digest = own_ripemd160({data, bytes_of(tag)});
  KeyChecksum checksum;
  std::copy_n(digest.begin(), kChecksumSize, checksum.begin());
  secure_wipe(digest);
  return checksum;
}

// Appends "{tag}_{base58 of data and checksum}" to out, which has room for
// it: the text of a private key is then never copied on the way.
void append_key_data(std::span<const std::uint8_t> data, std::string_view tag, const KeyChecksum& checksum,
                     std::string& out) {
  std::vector<std::uint8_t> checked;
  // Reserving before copying keeps assign and insert from reallocating, which would leave an
  // unwiped copy of the data behind. The wipe is registered before any data is copied.
  checked.reserve(data.size() + kChecksumSize);
  WipeOnExit wipe_checked(checked);
  checked.assign(data.begin(), data.end());
  checked.insert(checked.end(), checksum.begin(), checksum.end());
  out += tag;
  out += '_';
  base58_encode_to(checked, out);
}

// A 32-byte half passes if its first byte is below 0x80 and it does not start with a zero byte
// followed by a byte below 0x80.
bool is_canonical_half(const std::uint8_t* half) { return half[0] < 0x80 && !(half[0] == 0 && half[1] < 0x80); }

// r (32 bytes) then s (32 bytes).
bool is_canonical(const std::uint8_t* rs) { return is_canonical_half(rs) && is_canonical_half(rs + 32); }

// Made once for the whole process and never destroyed; only read afterwards.
const secp256k1_context* signing_context() {
  // As a function-local static, the context is created once, even with concurrent first callers,
  // under C++ rules. Here it is used only for signing; the key check and serialization use
  // secp256k1_context_static.
  static const secp256k1_context* const context =
      secp256k1_context_create(SECP256K1_CONTEXT_SIGN | SECP256K1_CONTEXT_VERIFY);
  return context;
}

}  // namespace

std::string_view key_type_tag(KeyType type) {
  switch (type) {
    case KeyType::K1: return "K1";
    case KeyType::R1: return "R1";
    case KeyType::WebAuthn: return "WA";
  }
  // Reached only for a value outside the enumerators, and then returns an empty view.
  return {};
}

std::string_view key_type_debug_name(KeyType type) {
  switch (type) {
    case KeyType::K1: return "K1";
    case KeyType::R1: return "R1";
    case KeyType::WebAuthn: return "WebAuthn";
  }
  return {};
}

std::string InvalidCryptoData::message() const {
  switch (kind_) {
    case Kind::KeyTypeIndex: return "invalid key type index: " + std::to_string(index_);
    case Kind::NotCryptoData: return "not crypto data: " + first_;
    case Kind::InvalidDataSize: return first_;
    case Kind::InvalidHash: return "Hashes don't match: actual: " + first_ + " - expected: " + second_;
    case Kind::Base58Error: return "error while decoding base58 data";
    case Kind::CannotSign: return "cannot sign: " + first_;
    case Kind::Digest: return "cannot compute a checksum";
  }
  return {};
}

std::string InvalidCryptoData::debug_string() const {
  switch (kind_) {
    case Kind::KeyTypeIndex: return "KeyTypeIndex { index: " + std::to_string(index_) + " }";
    case Kind::NotCryptoData: return "NotCryptoData { message: " + debug_quote(first_) + " }";
    case Kind::InvalidDataSize: return "InvalidDataSize { message: " + debug_quote(first_) + " }";
    case Kind::InvalidHash:
      return "InvalidHash { hash: " + debug_quote(first_) + ", expected: " + debug_quote(second_) + " }";
    case Kind::Base58Error:
      return "Base58Error { source: " + static_cast<const pelk::Base58Error&>(*source_).debug_string() + " }";
    case Kind::CannotSign: return "CannotSign { reason: " + debug_quote(first_) + " }";
    case Kind::Digest: return "Digest { source: " + quoted_cause(source_) + " }";
  }
  return {};
}

std::string key_data_to_string(std::span<const std::uint8_t> data, std::string_view tag) {
  KeyChecksum checksum = text_checksum(data, tag);
  std::string out;
  // Reserving the full length lets append_key_data write without growing out. The checksum is
  // wiped after use.
  out.reserve(key_data_text_length(data.size(), tag));
  append_key_data(data, tag, checksum, out);
  secure_wipe(checksum);
  return out;
}

Result<std::vector<std::uint8_t>, InvalidCryptoData> string_to_key_data(std::string_view text,
                                                                        std::optional<std::string_view> tag) {
  std::vector<std::uint8_t> data;
  // On failure, data may hold decoded bytes, so it is wiped. On success, the caller owns the bytes
  // and any wiping of them.
  auto read = read_key_data(text, tag, data);
  if (!read.ok()) {
    WipeOnExit wipe_data(data);
    return fail(std::move(read).error());
  }
  return data;
}

Result<std::vector<std::uint8_t>, InvalidCryptoData> from_wif(std::string_view text) {
  std::vector<std::uint8_t> key;
  auto read = read_wif(text, key);
  if (!read.ok()) {
    WipeOnExit wipe_key(key);
    return fail(std::move(read).error());
  }
  return key;
}

bool is_public_key_or_signature_text(std::string_view text) {
  // Passes when the text reads as a public key or a signature in one of their checked forms, with
  // a matching checksum and the exact data size.
  return reads_as<PublicKeyType>(text) || reads_as<SignatureType>(text);
}

template <class Kind>
Result<typename CryptoData<Kind>::Data, InvalidCryptoData> CryptoData<Kind>::vec_to_data(
    std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kSize) {
    return fail(InvalidCryptoData::invalid_data_size("wrong size for " + std::string(Kind::name) + ", needs to be " +
                                                     std::to_string(kSize) + " but is: " +
                                                     std::to_string(bytes.size())));
  }
  Data data;
  std::copy(bytes.begin(), bytes.end(), data.begin());
  return data;
}

template <class Kind>
Result<CryptoData<Kind>, InvalidCryptoData> CryptoData<Kind>::from_key_data(
    KeyType type, std::vector<std::uint8_t>& bytes, const std::optional<KeyChecksum>& text_checksum) {
  // A wrong size calls vec_to_data only to get its error message.
  if (bytes.size() != kSize) return fail(vec_to_data(bytes).error());
  Data data;
  std::copy(bytes.begin(), bytes.end(), data.begin());
  // Keeping the verified text checksum lets to_string reuse it instead of hashing again.
  CryptoData value(type, data, text_checksum);
  // For secret kinds, the local copy of the data is wiped once it has been passed to the
  // constructor.
  if constexpr (kSecret) secure_wipe(data);
  return value;
}

template <class Kind>
Result<CryptoData<Kind>, InvalidCryptoData> CryptoData<Kind>::from_str(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  WipeOnExit wipe_bytes(bytes);
  if constexpr (kSecret) {
    // For private keys, a text with no '_' at all is read as WIF. It is always K1 and keeps no
    // stored text checksum.
    if (text.find('_') == std::string_view::npos) {
      PELK_TRY_VOID(read_wif(text, bytes));
      return from_key_data(KeyType::K1, bytes, std::nullopt);
    }
  }
  if (const auto form = text_form<Kind>(text)) {
    PELK_TRY(const KeyChecksum checksum, read_key_data(form->base58, form->tag, bytes));
    // A legacy text's checksum covers no tag, so it is not the printed form's.
    return from_key_data(form->type, bytes, form->tag ? std::optional(checksum) : std::nullopt);
  }
  // A WebAuthn tag gets its own message; any other text is reported as given, through shown_text.
  if (after_prefix(text, Kind::prefix, key_type_tag(KeyType::WebAuthn))) {
    return fail(InvalidCryptoData::not_crypto_data("WebAuthn " + std::string(Kind::name) + "s are not supported"));
  }
  return fail(InvalidCryptoData::not_crypto_data(shown_text(text)));
}

template <class Kind>
std::string CryptoData<Kind>::to_string() const {
  const std::string_view tag = key_type_tag(type_);
  std::string out;
  out.reserve(Kind::prefix.size() + 1 + key_data_text_length(kSize, tag));
  out += Kind::prefix;
  out += '_';
  // Reuses the checksum verified at parse time when there is one, and otherwise computes it over
  // the data and tag. For a tagged parse, both come from the same data and tag.
  KeyChecksum checksum = text_checksum_ ? *text_checksum_ : text_checksum(data_, tag);
  append_key_data(data_, tag, checksum, out);
  if constexpr (kSecret) secure_wipe(checksum);
  return out;
}

template <class Kind>
void CryptoData<Kind>::to_bin(Bytes& out) const {
  // The wire form is one type byte followed by exactly kSize data bytes.
  out.push_back(static_cast<std::uint8_t>(type_));
  out.append(data_);
}

template <class Kind>
Result<CryptoData<Kind>, SerializeError> CryptoData<Kind>::from_bin(ByteStream& stream) {
  PELK_TRY(const std::uint8_t index, stream.read_byte());
  // Any type byte above WebAuthn's value is refused before the data is read.
  if (index > static_cast<std::uint8_t>(KeyType::WebAuthn)) {
    return fail(SerializeError(SerializeError::Kind::InvalidCryptoData,
                               make_cause(InvalidCryptoData::key_type_index(index))));
  }
  // For secret kinds, a diag::SecretScope is held while the key bytes are read.
  std::optional<diag::SecretScope> hide_bytes;
  if constexpr (kSecret) hide_bytes.emplace();
  PELK_TRY(const auto bytes, stream.read_bytes(kSize));
  Data data;
  std::copy(bytes.begin(), bytes.end(), data.begin());
  CryptoData value = from_data(static_cast<KeyType>(index), data);
  if constexpr (kSecret) secure_wipe(data);
  return value;
}

template <class Kind>
Result<CryptoData<SignatureType>, InvalidCryptoData> CryptoData<Kind>::sign_digest(
    std::span<const std::uint8_t, 32> digest) const
  requires std::is_same_v<Kind, PrivateKeyType>
{
  // Only K1 keys can sign; R1 and WebAuthn keys are refused with their debug names.
  if (type_ != KeyType::K1) {
    return fail(InvalidCryptoData::cannot_sign("only K1 private keys can sign, this one is " +
                                               std::string(key_type_debug_name(type_))));
  }
  // The key must be a valid secp256k1 secret key before the signing context is used.
  if (secp256k1_ec_seckey_verify(secp256k1_context_static, data_.data()) != 1) {
    return fail(InvalidCryptoData::cannot_sign("the private key is not a valid secp256k1 secret key"));
  }
  const secp256k1_context* context = signing_context();
  // Retries pass a counter as extra nonce data: little-endian in bytes 0-7.
  std::array<std::uint8_t, 32> extra{};
  const void* extra_data = nullptr;
  // The first attempt passes no extra data, which gives the plain RFC 6979 nonce. Each retry
  // writes the next counter value, starting at 1, into extra, so the nonce and the signature
  // change.
  for (std::uint64_t counter = 0;;) {
    secp256k1_ecdsa_recoverable_signature signature;
    Signature::Data out;
    int recovery_id = -1;
    // The compact serialization writes r and s into bytes 1 to 64 of out and returns the recovery
    // id, which must be 0 to 3.
    if (secp256k1_ecdsa_sign_recoverable(context, &signature, digest.data(), data_.data(),
                                         secp256k1_nonce_function_rfc6979, extra_data) != 1 ||
        secp256k1_ecdsa_recoverable_signature_serialize_compact(secp256k1_context_static, out.data() + 1,
                                                                &recovery_id, &signature) != 1 ||
        recovery_id < 0 || recovery_id > 3) {
      return fail(InvalidCryptoData::cannot_sign("libsecp256k1 could not sign the digest"));
    }
    if (is_canonical(out.data() + 1)) {
      // Byte 0 holds the recovery id plus 31; for example, id 1 gives 32.
      out[0] = static_cast<std::uint8_t>(recovery_id + 31);
      return Signature::from_data(KeyType::K1, out);
    }
    ++counter;
    // For example, counter 1 sets extra[0] to 1 and bytes 1 to 7 to 0, while bytes 8 to 31 stay 0.
    // The loop has no bound and ends only with a canonical signature or a failure.
    for (std::size_t i = 0; i < 8; ++i) extra[i] = static_cast<std::uint8_t>(counter >> (8 * i));
    extra_data = extra.data();
  }
}

template <class Kind>
Result<CryptoData<Kind>, InvalidCryptoData> CryptoData<Kind>::eosio_dev()
  requires std::is_same_v<Kind, PrivateKeyType>
{
  // Parses the kDevPrivateKey text through the same from_str path as any other private key.
  return from_str(kDevPrivateKey);
}

// Explicit instantiations for the three kinds. The requires clauses limit sign_digest and
// eosio_dev to PrivateKeyType.
template class CryptoData<PublicKeyType>;
template class CryptoData<PrivateKeyType>;
template class CryptoData<SignatureType>;

}  // namespace pelk
