#pragma once
// The ABI documents the library carries, embedded at build time.

#include <span>
#include <string_view>

namespace pelk::abi {

struct BuiltinAbi {
  std::string_view key;   // the registry key, also an account name
  std::string_view text;  // the ABI JSON document
};

// In registry order: "eosio", "eosio.token", "core.vaulta", "transaction".
std::span<const BuiltinAbi> builtin_abis();

}  // namespace pelk::abi
