#pragma once
// Shared fixtures of the chain tests: an eosio.token transfer and a
// transaction holding it, with their encodings worked out by hand (names
// packed 5 bits per character, integers little-endian) and digests taken
// with an independent SHA-256.

#include <secp256k1.h>
#include <secp256k1_recovery.h>

#include <array>
#include <string>
#include <string_view>

#include "abi_coder_support.hpp"
#include "pelk/error.hpp"
#include "pelk/hex.hpp"
#include "pelk/types/checksum.hpp"
#include "pelk/types/crypto.hpp"

namespace pelk::chain::test {

using abi::test::bytes_of;
using abi::test::json_of;

inline constexpr std::string_view kTransferArgs =
    R"({"from":"alice","to":"bob","quantity":"1.0000 EOS","memo":"hi"})";
// alice, bob, 10000 and the symbol 4,EOS as u64s, then the memo "hi".
inline constexpr std::string_view kTransferData =
    "0000000000855c340000000000000e3d102700000000000004454f5300000000026869";
// eosio.token, transfer, one level alice@active, then the data with its length.
inline constexpr std::string_view kTransferAction =
    "00a6823403ea3055000000572d3ccdcd010000000000855c3400000000a8ed3232"
    "230000000000855c340000000000000e3d102700000000000004454f5300000000026869";

// The transfer in the JSON form Action::from_json reads.
inline std::string transfer_action_json() {
  return R"({"account":"eosio.token","name":"transfer","authorization":[{"actor":"alice","permission":"active"}],"data":)" +
         std::string(kTransferArgs) + "}";
}

// A transaction expiring at 2024-01-01T00:02:00 on the reference block
// 0x0203 with the prefix 0x07060504, holding the transfer.
inline std::string transaction_json() {
  return R"({"expiration":"2024-01-01T00:02:00","ref_block_num":515,"ref_block_prefix":117835012,"actions":[)" +
         transfer_action_json() + "]}";
}
inline constexpr std::string_view kPackedTransaction =
    "f8009265030204050607000000000100a6823403ea3055000000572d3ccdcd010000000000855c3400000000a8ed3232"
    "230000000000855c340000000000000e3d102700000000000004454f530000000002686900";
inline constexpr std::string_view kChainId = "aca376f206b8fc25a6ed44dbdc66547c36c6c33e3a119ffbeaef943642f0e906";
// SHA-256 of the chain id, the packed transaction and 32 zero bytes.
inline constexpr std::string_view kDigest = "d9cdc50dded6a450bd3dcdae47e348ac2fb8ec0907c1c1a6490d4693ac6bca2b";
// The same with the SHA-256 of the context-free data 01 02 in place of the zeros.
inline constexpr std::string_view kDigestWithContextFreeData =
    "5ecda4b9fcb28b6a741544e90bcb4dbc4e0a872a3595dcc205ad157c902234c7";

// The development key's public key, compressed.
inline constexpr std::string_view kDevPublicKeyHex =
    "02c0ded2bc1f1305fb0faac5e6c03ee3a1924234985427b6167ca569d13df435cf";

// The compressed public key that signed digest, recovered by libsecp256k1.
inline std::string signer_of(const Signature& signature, const Checksum256& digest) {
  static const secp256k1_context* const context = secp256k1_context_create(SECP256K1_CONTEXT_VERIFY);
  const auto& sig = signature.data();
  secp256k1_ecdsa_recoverable_signature parsed;
  if (secp256k1_ecdsa_recoverable_signature_parse_compact(context, &parsed, sig.data() + 1, sig[0] - 31) != 1) {
    return "(unparsable)";
  }
  secp256k1_pubkey key;
  if (secp256k1_ecdsa_recover(context, &key, &parsed, digest.bytes().data()) != 1) return "(unrecoverable)";
  std::array<std::uint8_t, 33> out{};
  std::size_t size = out.size();
  secp256k1_ec_pubkey_serialize(context, out.data(), &size, &key, SECP256K1_EC_COMPRESSED);
  return to_hex(out);
}

// The value, or the full message of the error.
template <class R>
std::string full_message_of(const R& result) {
  return result.ok() ? std::string("(ok)") : full_error_message(result.error());
}

}  // namespace pelk::chain::test
