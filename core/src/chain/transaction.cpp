/*
 * Builds a transaction from a JSON object, computes its signing digest and signs it. from_json
 * walks the object's members and matches each name against the transaction's encoded members
 * through for_each_member. It then reads each one with the read_field overload for that member's
 * type. packed serializes through to_bin, and both the digest and the signature need the chain id
 * that link sets.
 */
#include "pelk/chain/transaction.hpp"

#include <type_traits>

#include "pelk/chain/signed_transaction.hpp"
#include "pelk/convert.hpp"
#include "pelk/digest.hpp"
#include "pelk/json/record.hpp"

namespace pelk::chain {

namespace {

using Extensions = std::vector<std::pair<std::uint16_t, Bytes>>;

// The value rules of from_json, one per member type.

Result<void, TransactionError> read_field(TimePointSec& out, const json::Value& value) {
  // A time must be a JSON string: any other kind fails as FieldConversion, and a string that is no
  // valid date fails as TimePointSec's parse error wrapped as TimeParse.
  PELK_TRY(const std::string_view text, variant_to_str(value), TransactionError::field_conversion);
  PELK_TRY(out, TimePointSec::from_str(text), TransactionError::time_parse);
  return {};
}

// Any unsigned member accepts what variant_to_uint accepts: an integer number, a decimal string or
// a 0x hex string, each range-checked against T.
template <class T>
  requires std::is_unsigned_v<T>
Result<void, TransactionError> read_field(T& out, const json::Value& value) {
  PELK_TRY(out, variant_to_uint<T>(value), TransactionError::field_conversion);
  return {};
}

// A varint member is read as a plain u32 with the same rules, then wrapped.
Result<void, TransactionError> read_field(VarUint32& out, const json::Value& value) {
  std::uint32_t number = 0;
  PELK_TRY_VOID(read_field(number, value));
  out = VarUint32(number);
  return {};
}

// Every item must convert. The first failing action stops the read, and out is replaced only after
// all items succeed.
Result<void, TransactionError> read_field(std::vector<Action>& out, const json::Value& value) {
  const json::Array* items = value.as_array();
  if (items == nullptr) {
    return fail(TransactionError::invalid_action(
        ActionError::invalid_value("cannot create Vec<Action> from JSON value that is not an array")));
  }
  std::vector<Action> actions;
  actions.reserve(items->size());
  for (const json::Value& item : *items) {
    PELK_TRY(Action action, Action::from_json(item), TransactionError::invalid_action);
    actions.push_back(std::move(action));
  }
  out = std::move(actions);
  return {};
}

// Extensions go through the generic JSON reader, so their failures come back as TransactionJson.
Result<void, TransactionError> read_field(Extensions& out, const json::Value& value) {
  PELK_TRY(out, json::from_value<Extensions>(value), TransactionError::transaction_json);
  return {};
}

// Reads the encoded member named key; UnknownField for any other name.
Result<void, TransactionError> read_member(Transaction& tx, std::string_view key, const json::Value& value) {
  // known blocks a second match, so the first encoded member with this name wins. Members that are
  // not encoded never match, so a JSON key naming one becomes UnknownField.
  bool known = false;
  Result<void, TransactionError> read;
  for_each_member<Transaction>([&](const auto& m) {
    if constexpr (std::decay_t<decltype(m)>::kEncoded) {
      if (!known && m.name == key) {
        known = true;
        read = read_field(m.of(tx), value);
      }
    }
  });
  if (!known) return fail(TransactionError::unknown_field(key));
  return read;
}

}  // namespace

// Members absent from the object keep their default values. A duplicated key is read each time and
// overwrites, so its last value wins.
Result<Transaction, TransactionError> Transaction::from_json(const json::Value& value) {
  PELK_TRY(const json::Object& object, variant_to_object(value), TransactionError::field_conversion);
  Transaction tx;
  for (const json::Member& m : object) {
    PELK_TRY_VOID(read_member(tx, m.key, m.value));
  }
  return tx;
}

// The digest is sha256 over three parts: the chain id, the packed transaction, and a 32-byte part.
// That last part is the sha256 of the context-free data, or a value-initialized digest when that
// data is empty.
Result<Checksum256, TransactionError> Transaction::sig_digest(
    std::span<const std::uint8_t> context_free_data) const {
  if (!chain_id) return fail(TransactionError::unlinked("you need a chain ID to be set to compute the tx digest"));
  const Bytes packed = this->packed();
  Sha256Digest context_free_digest{};
  if (!context_free_data.empty()) {
    PELK_TRY(context_free_digest, sha256(context_free_data), TransactionError::digest);
  }
  PELK_TRY(const Sha256Digest digest, sha256({chain_id->bytes(), packed.view(), context_free_digest}),
           TransactionError::digest);
  return Checksum256(digest);
}

// Signs with no context-free data. The result holds a copy of this transaction, the single
// signature and empty context-free bytes.
Result<SignedTransaction, TransactionError> Transaction::sign(const PrivateKey& key) const {
  if (!chain_id) return fail(TransactionError::unlinked("cannot sign transaction"));
  PELK_TRY(const Checksum256 digest, sig_digest({}));
  PELK_TRY(Signature signature, key.sign_digest(digest.bytes()), TransactionError::signing);
  return SignedTransaction{*this, {std::move(signature)}, Bytes(), false};
}

Bytes Transaction::packed() const {
  Bytes out;
  // Room for the header and a few actions, so that packing rarely regrows.
  out.reserve(256);
  to_bin(out);
  return out;
}

std::string Transaction::debug_string() const { return members_debug_string("Transaction", *this); }

}  // namespace pelk::chain
