// Transaction::link: taking the reference block, the chain id, the
// expiration and the client from the node's chain information.

#include <cassert>
#include <limits>

#include "pelk/chain/transaction.hpp"

namespace pelk::chain {

namespace {

// How long after the head block time a linked transaction expires.
constexpr std::uint32_t kExpirationSeconds = 120;

// The text of the chain information's member key; nothing when it is
// missing or no string.
std::optional<std::string_view> text_member(const json::Value& info, std::string_view key) {
  return info.member_or_null(key).as_string();
}

Result<Checksum256, TransactionError> last_irreversible_block_id(const json::Value& info) {
  const auto text = text_member(info, "last_irreversible_block_id");
  if (!text) return fail(TransactionError::nodeos_error("chain info 'last_irreversible_block_id' is not a string"));
  auto id = Checksum256::from_hex(*text);
  if (!id.ok()) {
    return fail(TransactionError::nodeos_error("chain info 'last_irreversible_block_id' is not an hex value"));
  }
  return *id;
}

Result<Checksum256, TransactionError> chain_id_of(const json::Value& info) {
  const auto text = text_member(info, "chain_id");
  if (!text) return fail(TransactionError::nodeos_error("chain info 'chain_id' is not a string"));
  PELK_TRY(const Checksum256 id, Checksum256::from_hex(*text),
           [&](HexError e) { return TransactionError::invalid_chain_id(*text, std::move(e)); });
  return id;
}

Result<TimePointSec, TransactionError> expiration_of(const json::Value& info) {
  const auto text = text_member(info, "head_block_time");
  if (!text) return fail(TransactionError::nodeos_error("chain info 'head_block_time' is not a string"));
  PELK_TRY(const TimePointSec head, TimePointSec::from_str(*text), TransactionError::time_parse);
  // An expiration past the last second a TimePointSec holds would wrap.
  if (head.seconds() > std::numeric_limits<std::uint32_t>::max() - kExpirationSeconds) {
    return fail(TransactionError::nodeos_error("chain info 'head_block_time' is too late for an expiration"));
  }
  return TimePointSec(head.seconds() + kExpirationSeconds);
}

}  // namespace

Result<void, TransactionError> Transaction::link(std::shared_ptr<const api::APIClient> new_client) {
  assert(new_client != nullptr);
  PELK_TRY(const json::Value info, new_client->get("/v1/chain/get_info"),
           [](api::HttpError e) { return TransactionError::network_error("cannot get chain info", std::move(e)); });

  // Each step stores its result before the next one is read, so a failure
  // leaves what came before it.
  PELK_TRY(const Checksum256 block_id, last_irreversible_block_id(info));
  const auto& id = block_id.bytes();
  // The block number is big-endian in the id's first four bytes.
  ref_block_num = static_cast<std::uint16_t>(id[2] << 8 | id[3]);
  ref_block_prefix = static_cast<std::uint32_t>(id[8]) | static_cast<std::uint32_t>(id[9]) << 8 |
                     static_cast<std::uint32_t>(id[10]) << 16 | static_cast<std::uint32_t>(id[11]) << 24;
  PELK_TRY(chain_id, chain_id_of(info));
  PELK_TRY(expiration, expiration_of(info));
  client = std::move(new_client);
  return {};
}

}  // namespace pelk::chain
