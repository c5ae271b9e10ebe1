#pragma once
// Looking up members of JSON-like values that come from outside (action
// JSON, the node's replies), where any value may be of another kind.

#include <string_view>

#include "pelk/json/value.hpp"

namespace pelk::chain {

inline const json::Value kNullValue;

// The member of value under key; null when value is no object or lacks it.
inline const json::Value* find_member(const json::Value& value, std::string_view key) {
  const json::Object* object = value.as_object();
  return object != nullptr ? object->find(key) : nullptr;
}

// The same, with a missing member read as a JSON null.
inline const json::Value& member_or_null(const json::Value& value, std::string_view key) {
  const json::Value* found = find_member(value, key);
  return found != nullptr ? *found : kNullValue;
}

}  // namespace pelk::chain
