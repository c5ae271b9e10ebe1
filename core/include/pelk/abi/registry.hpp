#pragma once
// The process-wide registry of known ABIs: "eosio", "eosio.token",
// "core.vaulta" and "transaction", built from the documents the library
// carries on the first lookup and never changed afterwards.

#include <memory>
#include <string_view>

#include "pelk/abi/error.hpp"
#include "pelk/abi/serializer.hpp"
#include "pelk/result.hpp"

namespace pelk::abi {

// The ABI held under name, matched byte for byte (no case folding, no
// trimming); fails with "unknown ABI with name: '{name}'". Every lookup of a
// name returns the same shared object.
Result<std::shared_ptr<const ABI>, ABIError> get_abi(std::string_view name);

}  // namespace pelk::abi
