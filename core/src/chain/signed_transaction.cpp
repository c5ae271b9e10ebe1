/*
 * Posts a signed transaction to the node's push_transaction endpoint. send and send_unchecked
 * differ only in whether the client call judges the HTTP status.
 */
#include "pelk/chain/signed_transaction.hpp"

#include "pelk/json/writer.hpp"

namespace pelk::chain {

namespace {

constexpr std::string_view kPushPath = "/v1/chain/push_transaction";

enum class StatusRule { Judged, Ignored };

// The body is built before the client check so that a network error can quote it in full. An
// unlinked transaction fails as Unlinked before any request is made.
Result<json::Value, TransactionError> push(const SignedTransaction& signed_tx, StatusRule rule) {
  const json::Value body = json::to_value(signed_tx);
  const api::APIClient* client = signed_tx.transaction.client.get();
  if (client == nullptr) return fail(TransactionError::unlinked("cannot send transaction"));
  PELK_TRY(json::Value reply,
           rule == StatusRule::Judged ? client->call(kPushPath, body) : client->call_unchecked(kPushPath, body),
           [&](api::HttpError e) {
             return TransactionError::network_error("Could not push transaction: " + json::to_string(body),
                                                    std::move(e));
           });
  return reply;
}

}  // namespace

Result<json::Value, TransactionError> SignedTransaction::send() const { return push(*this, StatusRule::Judged); }

Result<json::Value, TransactionError> SignedTransaction::send_unchecked() const {
  return push(*this, StatusRule::Ignored);
}

}  // namespace pelk::chain
