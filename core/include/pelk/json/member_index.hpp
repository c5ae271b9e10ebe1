#pragma once
// Finding a key among the members of an object while the object is built,
// so that a repeated key can keep its first place and take the last value.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "pelk/json/value.hpp"

namespace pelk::json {

// Looks by a scan while the object is small and through a hash index once it
// is large, so that building an object of n members costs n lookups and not
// n squared. One index serves one object, whose members are only ever
// appended to between lookups.
class MemberIndex {
 public:
  // The position among members (the object's members so far) of the one
  // named key, or nothing.
  std::optional<std::size_t> find(std::span<const Member> members, std::string_view key) {
    if (members.size() >= kScanLimit) return find_indexed(members, key);
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (members[i].key == key) return i;
    }
    return std::nullopt;
  }

  // The most slots that placing a key in the index has passed over: small
  // for keys whose hashes spread, whatever texts they are.
  std::size_t longest_probe() const { return longest_probe_; }

 private:
  static constexpr std::size_t kScanLimit = 16;

  std::optional<std::size_t> find_indexed(std::span<const Member> members, std::string_view key);

  // An open-addressed table, a power of two in size and at most half full,
  // of the hash of each indexed key with its member's position. Members move
  // when their vector grows, so the keys themselves are not kept.
  static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);
  static constexpr std::size_t kFirstSlots = 64;
  struct Slot {
    std::size_t hash = 0;
    std::size_t position = kEmpty;
  };
  void add(std::size_t hash, std::size_t position);
  void grow();
  void place(Slot slot);

  std::vector<Slot> slots_;
  std::size_t indexed_ = 0;
  std::size_t longest_probe_ = 0;
};

}  // namespace pelk::json
