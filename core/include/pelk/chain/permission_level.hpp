#pragma once
// PermissionLevel: an account and one of its permissions, which together
// authorise an action. Binary form: the two names as u64; text and debug
// form: "{actor}@{permission}"; serialized form: {"actor", "permission"}
// as name texts.

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "pelk/bytes.hpp"
#include "pelk/chain/members.hpp"
#include "pelk/json/error.hpp"
#include "pelk/json/record.hpp"
#include "pelk/result.hpp"
#include "pelk/types/name.hpp"

namespace pelk::chain {

struct PermissionLevel {
  Name actor;
  Name permission;

  // "alice@active".
  std::string to_string() const;
  std::string debug_string() const { return to_string(); }

  void to_bin(Bytes& out) const;

  template <class W>
  void serialize(W& w) const;

  friend bool operator==(const PermissionLevel&, const PermissionLevel&) = default;
};

template <>
struct Members<PermissionLevel> {
  static constexpr auto list =
      std::tuple{member("actor", &PermissionLevel::actor), member("permission", &PermissionLevel::permission)};
};

inline void PermissionLevel::to_bin(Bytes& out) const { members_to_bin(*this, out); }

template <class W>
void PermissionLevel::serialize(W& w) const {
  serialize_members(w, *this);
}

// Reads a JSON text holding an array of permission levels, each an object
// with "actor" and "permission" (other keys skipped) or an array of the two
// name texts. Fails with the JSON reader's error and its position.
Result<std::vector<PermissionLevel>, json::JsonError> permission_levels_from_json(std::string_view text);

}  // namespace pelk::chain

namespace pelk::json {

// One permission level, as permission_levels_from_json reads it; usable with
// json::from_str and json::from_value.
template <>
struct Deserialize<chain::PermissionLevel> {
  static Result<chain::PermissionLevel, JsonError> read(Deserializer& de);
};

}  // namespace pelk::json
