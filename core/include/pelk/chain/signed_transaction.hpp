#pragma once
// SignedTransaction: a snapshot of a transaction taken by Transaction::sign,
// with its signatures. Its serialized form is the body the node's push
// endpoint takes: {"signatures", "compression", "packed_context_free_data",
// "packed_trx"}, the last two as lower-case hex.

#include <string>
#include <tuple>
#include <vector>

#include "pelk/bytes.hpp"
#include "pelk/chain/error.hpp"
#include "pelk/chain/members.hpp"
#include "pelk/chain/transaction.hpp"
#include "pelk/json/value.hpp"
#include "pelk/result.hpp"
#include "pelk/types/crypto.hpp"

namespace pelk::chain {

struct SignedTransaction {
  // A full copy, chain id and client included.
  Transaction transaction;
  std::vector<Signature> signatures;
  Bytes packed_context_free_data;
  bool compression = false;

  // POSTs the serialized form to "/v1/chain/push_transaction" through the
  // transaction's client: `send` judges the reply's HTTP status
  // (APIClient::call), `send_unchecked` returns any JSON reply. Fails with
  // Unlinked without a client, with NetworkError for the client's error.
  Result<json::Value, TransactionError> send() const;
  Result<json::Value, TransactionError> send_unchecked() const;

  template <class W>
  void serialize(W& w) const;
};

// A transaction written as the hex of its binary form.
struct PackedHex {
  template <class W>
  static void serialize(W& w, const Transaction& transaction) {
    w.string(transaction.packed().to_hex());
  }
};

template <>
struct Members<SignedTransaction> {
  static constexpr auto list = std::tuple{
      member("signatures", &SignedTransaction::signatures),
      member("compression", &SignedTransaction::compression),
      member("packed_context_free_data", &SignedTransaction::packed_context_free_data),
      member_as<PackedHex>("packed_trx", &SignedTransaction::transaction),
  };
};

template <class W>
void SignedTransaction::serialize(W& w) const {
  serialize_members(w, *this);
}

}  // namespace pelk::chain
