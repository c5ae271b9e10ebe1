/*
 * Reads a permission level from JSON as a record with required actor and permission members. It
 * renders a level as actor@permission and parses a list of levels from JSON text.
 */
#include "pelk/chain/permission_level.hpp"


namespace pelk::json {

Result<chain::PermissionLevel, JsonError> Deserialize<chain::PermissionLevel>::read(Deserializer& de) {
  using chain::PermissionLevel;
  return read_record<PermissionLevel>(de, "PermissionLevel", required("actor", &PermissionLevel::actor),
                                      required("permission", &PermissionLevel::permission));
}

}  // namespace pelk::json

namespace pelk::chain {

// Reserves the exact length first: both name texts plus one for the at sign. For example,
// eosio@active takes 5 + 1 + 6 = 12 bytes.
std::string PermissionLevel::to_string() const {
  const Name::Text a = actor.text();
  const Name::Text p = permission.text();
  std::string out;
  out.reserve(a.view().size() + 1 + p.view().size());
  out += a.view();
  out += '@';
  out += p.view();
  return out;
}

Result<std::vector<PermissionLevel>, json::JsonError> permission_levels_from_json(std::string_view text) {
  return json::from_str<std::vector<PermissionLevel>>(text);
}

}  // namespace pelk::chain
