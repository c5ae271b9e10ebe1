#pragma once
// Shared fixtures of the chain tests: an eosio.token transfer and a
// transaction holding it, with their encodings worked out by hand (names
// packed 5 bits per character, integers little-endian) and digests taken
// with an independent SHA-256.

#include <string>
#include <string_view>

#include "abi_coder_support.hpp"
#include "pelk/error.hpp"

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

// The value, or the full message of the error.
template <class R>
std::string full_message_of(const R& result) {
  return result.ok() ? std::string("(ok)") : full_error_message(result.error());
}

}  // namespace pelk::chain::test
