/*
 * Pushes a single action in one call. It logs the push, then builds the action with the actor's
 * active permission and wraps it in a transaction. It then links that transaction to the node,
 * signs it, and sends it without the HTTP status check. Finally, log_tx_trace turns the node's
 * reply into success or a NodeosError.
 */
#include "pelk/chain/push.hpp"

#include "events.hpp"
#include "pelk/chain/signed_transaction.hpp"
#include "pelk/chain/trace.hpp"
#include "pelk/chain/transaction.hpp"
#include "pelk/diag.hpp"
#include "pelk/json/writer.hpp"
#include "pelk/secret.hpp"

namespace pelk::chain {

namespace {

// The arguments go through shown_value before being written, so the debug event carries only their
// shown form.
std::string push_message(Name actor, Name contract, Name action, const json::Value& args) {
  std::string out = "PUSH ACTION: ";
  out += actor.text().view();
  out += ' ';
  out += contract.text().view();
  out += ' ';
  out += action.text().view();
  out += ' ';
  out += json::to_string(shown_value(args));
  return out;
}

}  // namespace

Result<void, TransactionError> push_action(std::shared_ptr<const api::APIClient> client, Name actor,
                                           const PrivateKey& signing_key, Name contract, Name action,
                                           const json::Value& args) {
  PELK_NAMED_EVENT(diag::Level::Debug, events::kTarget, events::kPushAction,
                   diag::Field{"message", push_message(actor, contract, action, args)});

  // Data starts empty; with_data encodes args through the ABI registered for the contract, and any
  // ABI failure becomes InvalidAction.
  Action without_data{contract, action, {PermissionLevel{actor, kActivePermission}}, Bytes()};
  PELK_TRY(Action built, std::move(without_data).with_data(args), TransactionError::invalid_action);
  Transaction tx;
  tx.actions.push_back(std::move(built));

  // Linking must precede signing, because sign fails as Unlinked without the chain id that link
  // sets. Any failing step returns at once and nothing is sent.
  PELK_TRY_VOID(tx.link(std::move(client)));
  PELK_TRY(const SignedTransaction signed_tx, tx.sign(signing_key));
  PELK_TRY(const json::Value reply, signed_tx.send_unchecked());
  return log_tx_trace(reply);
}

}  // namespace pelk::chain
