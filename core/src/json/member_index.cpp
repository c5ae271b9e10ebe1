#include "pelk/json/member_index.hpp"

#include <algorithm>

#include "pelk/text_hash.hpp"

namespace pelk::json {

// Indexes the members appended since the last lookup, then looks. The keys
// come from outside (a node's reply, a caller's mapping), so their hash is
// the seeded one: a fixed hash lets keys be chosen to share one slot.
std::optional<std::size_t> MemberIndex::find_indexed(std::span<const Member> members, std::string_view key) {
  for (; indexed_ < members.size(); ++indexed_) add(pelk::detail::hash_text(members[indexed_].key), indexed_);
  const std::size_t hashed = pelk::detail::hash_text(key);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hashed & mask; slots_[at].position != kEmpty; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.hash == hashed && members[slot.position].key == key) return slot.position;
  }
  return std::nullopt;
}

void MemberIndex::add(std::size_t hash, std::size_t position) {
  if (2 * (indexed_ + 1) > slots_.size()) grow();
  place(Slot{hash, position});
}

// Doubles the table (or makes the first one) and places the slots again.
void MemberIndex::grow() {
  std::vector<Slot> old(std::max(2 * slots_.size(), kFirstSlots));
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (slot.position != kEmpty) place(slot);
  }
}

void MemberIndex::place(Slot slot) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = slot.hash & mask;
  std::size_t probe = 0;
  for (; slots_[at].position != kEmpty; ++probe) at = (at + 1) & mask;
  slots_[at] = slot;
  longest_probe_ = std::max(longest_probe_, probe);
}

}  // namespace pelk::json
