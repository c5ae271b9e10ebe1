#pragma once
// The one-shot push: one contract action, authorised by actor@active,
// encoded through the contract's registry ABI, put into a new transaction
// that is linked, signed and sent to the node; the node's reply is judged by
// its content and its console output logged (see trace.hpp).

#include <memory>

#include "pelk/api/client.hpp"
#include "pelk/chain/error.hpp"
#include "pelk/json/value.hpp"
#include "pelk/result.hpp"
#include "pelk/types/crypto.hpp"
#include "pelk/types/name.hpp"

namespace pelk::chain {

// The permission the push authorises with: "active".
inline constexpr Name kActivePermission = Name::from_literal("active");
static_assert(kActivePermission.value() == 0x3232eda800000000);

// Returns nothing once the node processed the transaction. Fails with
// InvalidAction when args do not encode, with the errors of linking, signing
// and sending, or with NodeosError for a refusing or unreadable trace.
// client must not be null.
Result<void, TransactionError> push_action(std::shared_ptr<const api::APIClient> client, Name actor,
                                           const PrivateKey& signing_key, Name contract, Name action,
                                           const json::Value& args);

}  // namespace pelk::chain
