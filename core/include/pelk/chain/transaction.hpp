#pragma once
// Transaction: the unit a node accepts. A header (expiration, reference
// block, limits), the context-free actions, the actions and the extensions,
// plus what linking to a node adds: the chain id, which goes into the
// signing digest, and the client, which sends it. Neither of those two is
// ever encoded.
//
// Binary form (the packed transaction) and serialized form: the nine
// encoded members in declared order; the default transaction packs to 16
// zero bytes. Debug form: all eleven members, "Transaction { expiration:
// TimePointSec(0), ..., chain_id: None, client: None }".

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "pelk/api/client.hpp"
#include "pelk/bytes.hpp"
#include "pelk/chain/action.hpp"
#include "pelk/chain/error.hpp"
#include "pelk/chain/members.hpp"
#include "pelk/json/value.hpp"
#include "pelk/result.hpp"
#include "pelk/types/checksum.hpp"
#include "pelk/types/crypto.hpp"
#include "pelk/types/time.hpp"
#include "pelk/types/varint.hpp"

namespace pelk::chain {

struct SignedTransaction;  // signed_transaction.hpp

struct Transaction {
  TimePointSec expiration;
  std::uint16_t ref_block_num = 0;
  std::uint32_t ref_block_prefix = 0;
  VarUint32 max_net_usage_words;
  std::uint8_t max_cpu_usage_ms = 0;
  VarUint32 delay_sec;
  std::vector<Action> context_free_actions;
  std::vector<Action> actions;
  std::vector<std::pair<std::uint16_t, Bytes>> transaction_extensions;
  std::optional<Checksum256> chain_id;
  std::shared_ptr<const api::APIClient> client;

  // Reads a JSON object's members in the object's own order onto the default
  // transaction; the first bad member ends it, and so does any name that is
  // not one of the nine encoded members ("chain_id" included).
  static Result<Transaction, TransactionError> from_json(const json::Value& value);

  void to_bin(Bytes& out) const;
  // The binary form in a buffer of its own.
  Bytes packed() const;

  // SHA-256 over the chain id, the packed transaction and the SHA-256 of the
  // context-free data (32 zero bytes when it is empty). Needs a chain id.
  Result<Checksum256, TransactionError> sig_digest(std::span<const std::uint8_t> context_free_data) const;

  // Reads the node's chain information (one GET of "/v1/chain/get_info") and
  // takes the reference block, the chain id, an expiration 120 seconds after
  // the head block time and the client from it, in that order. A failure
  // after the request leaves what the steps before it stored. client must
  // not be null.
  Result<void, TransactionError> link(std::shared_ptr<const api::APIClient> client);

  // A signed copy (sharing the client) with the one signature of the digest
  // over empty context-free data. Needs a chain id and a key that can sign.
  Result<SignedTransaction, TransactionError> sign(const PrivateKey& key) const;

  std::string debug_string() const;

  template <class W>
  void serialize(W& w) const;
};

template <>
struct Members<Transaction> {
  static constexpr auto list = std::tuple{
      member("expiration", &Transaction::expiration),
      member("ref_block_num", &Transaction::ref_block_num),
      member("ref_block_prefix", &Transaction::ref_block_prefix),
      member("max_net_usage_words", &Transaction::max_net_usage_words),
      member("max_cpu_usage_ms", &Transaction::max_cpu_usage_ms),
      member("delay_sec", &Transaction::delay_sec),
      member("context_free_actions", &Transaction::context_free_actions),
      member("actions", &Transaction::actions),
      member("transaction_extensions", &Transaction::transaction_extensions),
      debug_only("chain_id", &Transaction::chain_id),
      debug_only("client", &Transaction::client),
  };
};

inline void Transaction::to_bin(Bytes& out) const { members_to_bin(*this, out); }

template <class W>
void Transaction::serialize(W& w) const {
  serialize_members(w, *this);
}

}  // namespace pelk::chain
