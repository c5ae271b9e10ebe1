/*
 * Implements the three kinds of Number and their conversions, and Object as an ordered vector of
 * members searched linearly by key. insert replaces the value of an existing key in place and
 * keeps its position; push_back appends without that check. Equality of objects ignores member
 * order.
 */
#include "pelk/json/value.hpp"

#include <algorithm>
#include <limits>

#include "pelk/json/member_index.hpp"

namespace pelk::json {

std::optional<std::uint64_t> Number::as_u64() const {
  if (kind_ == Kind::PosInt) return u_;
  return std::nullopt;
}

std::optional<std::int64_t> Number::as_i64() const {
  switch (kind_) {
    case Kind::PosInt:
      // A positive integer converts only up to the int64 maximum, so 2^63 yields nullopt even
      // though it fits as_u64.
      if (u_ <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(u_);
      }
      return std::nullopt;
    case Kind::NegInt: return i_;
    case Kind::Float: return std::nullopt;
  }
  return std::nullopt;
}

double Number::as_f64() const {
  switch (kind_) {
    // Integers above 2^53 may round to the nearest double.
    case Kind::PosInt: return static_cast<double>(u_);
    case Kind::NegInt: return static_cast<double>(i_);
    case Kind::Float: return f_;
  }
  return 0;
}

bool operator==(const Number& a, const Number& b) {
  // Different kinds never compare equal, so PosInt 1 differs from Float 1.0. Floats compare with
  // ==, so NaN differs from itself.
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case Number::Kind::PosInt: return a.u_ == b.u_;
    case Number::Kind::NegInt: return a.i_ == b.i_;
    case Number::Kind::Float: return a.f_ == b.f_;
  }
  return false;
}

Object::Object(std::vector<Member> members) : members_(std::move(members)) {}

const Value* Object::find(std::string_view key) const {
  // Returns the first member with the key, or nullptr when it is absent.
  for (const Member& m : members_) {
    if (m.key == key) return &m.value;
  }
  return nullptr;
}

Value* Object::find(std::string_view key) {
  for (Member& m : members_) {
    if (m.key == key) return &m.value;
  }
  return nullptr;
}

const Value* Value::find(std::string_view key) const {
  const Object* object = as_object();
  return object != nullptr ? object->find(key) : nullptr;
}

const Value& Value::member_or_null(std::string_view key) const {
  // A missing key and a value that is not an object both yield this one static null, so the
  // reference is always readable.
  static const Value kNull;
  const Value* found = find(key);
  return found != nullptr ? *found : kNull;
}

void Object::insert(std::string key, Value value) {
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return;
  }
  members_.push_back(Member{std::move(key), std::move(value)});
}

void Object::insert(std::string_view key, Value value, MemberIndex& index) {
  // Follows the same replace-or-append rule as the plain insert, but the lookup over members_ goes
  // through the caller's index.
  if (const auto position = index.find(members_, key)) {
    members_[*position].value = std::move(value);
    return;
  }
  members_.push_back(Member{std::string(key), std::move(value)});
}

// Appends even when the key already exists, so a duplicate can arise; find then returns the
// earlier member.
void Object::push_back(std::string key, Value value) { members_.push_back(Member{std::move(key), std::move(value)}); }

// Objects are maps: two objects with the same members are equal whatever
// their order, as a map comparison would have it.
bool operator==(const Object& a, const Object& b) {
  if (a.size() != b.size()) return false;
  // Once the sizes match, a is equal to b when every member of a is found in b with an equal
  // value.
  return std::all_of(a.begin(), a.end(), [&b](const Member& m) {
    const Value* other = b.find(m.key);
    return other != nullptr && *other == m.value;
  });
}

}  // namespace pelk::json
