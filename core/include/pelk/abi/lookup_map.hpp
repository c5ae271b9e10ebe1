#pragma once
// LookupMap: the tables of an ABI, found by the hash of their keys.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "pelk/text_hash.hpp"
#include "pelk/types/name.hpp"

namespace pelk::abi {

// A table of an ABI: entries in the order the definition listed them, found
// by hashing their key. Keys are texts or Names, compared exactly.
template <class Key, class Value>
class LookupMap {
 public:
  using KeyView = std::conditional_t<std::is_same_v<Key, std::string>, std::string_view, Key>;
  struct Entry {
    // A constructor rather than an aggregate, so emplace_back builds it in
    // place with Clang 14 too.
    template <class K, class V>
    Entry(K&& k, V&& v) : key(std::forward<K>(k)), value(std::forward<V>(v)) {}
    Key key;
    Value value;
  };

  std::size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  const Entry& entry(std::size_t index) const { return entries_[index]; }
  // hash() of the key of the entry at index.
  std::size_t hash_at(std::size_t index) const { return hashes_[index]; }

  // The position of key's entry; `hashed` is hash(key).
  std::optional<std::size_t> index_of(KeyView key, std::size_t hashed) const {
    if (slots_.empty()) return std::nullopt;
    for (std::size_t slot = hashed & mask();; slot = (slot + 1) & mask()) {
      const std::uint32_t held = slots_[slot];
      if (held == 0) return std::nullopt;
      if (hashes_[held - 1] == hashed && same_key(entries_[held - 1].key, key)) return held - 1;
    }
  }
  std::optional<std::size_t> index_of(KeyView key) const { return index_of(key, hash(key)); }
  const Value* find(KeyView key) const {
    const auto index = index_of(key);
    return index ? &entries_[*index].value : nullptr;
  }

  void reserve(std::size_t n);
  // Sets key to value: an existing key keeps its place and takes the new
  // value. Both are passed on as given, so a moved record is moved once.
  template <class K, class V>
  void insert_or_assign(K&& key, V&& value) {
    const std::size_t hashed = hash(KeyView(key));
    insert_or_assign(std::forward<K>(key), std::forward<V>(value), hashed);
  }
  template <class K, class V>
  void insert_or_assign(K&& key, V&& value, std::size_t hashed);

  // The same for every map with text keys, so one hash serves several lookups.
  static std::size_t hash(KeyView key);

 private:
  std::size_t mask() const { return slots_.size() - 1; }
  static bool same_key(KeyView a, KeyView b) {
    if constexpr (std::is_same_v<KeyView, std::string_view>) {
      return detail::same_text(a, b);
    } else {
      return a == b;
    }
  }

  std::vector<Entry> entries_;
  // Each entry's hash, so that growing does not hash long keys again.
  std::vector<std::size_t> hashes_;
  // Open addressing: entry index + 1, 0 for an empty slot; at most half full.
  std::vector<std::uint32_t> slots_;
};

template <class Key, class Value>
void LookupMap<Key, Value>::reserve(std::size_t n) {
  entries_.reserve(n);
  hashes_.reserve(n);
  std::size_t slots = 16;
  while (slots < 2 * n) slots *= 2;
  if (slots > slots_.size()) {
    slots_.assign(slots, 0);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      std::size_t slot = hashes_[i] & mask();
      while (slots_[slot] != 0) slot = (slot + 1) & mask();
      slots_[slot] = static_cast<std::uint32_t>(i + 1);
    }
  }
}

template <class Key, class Value>
template <class K, class V>
void LookupMap<Key, Value>::insert_or_assign(K&& key, V&& value, std::size_t hashed) {
  if ((entries_.size() + 1) * 2 > slots_.size()) reserve(std::max<std::size_t>(8, 2 * entries_.size()));
  for (std::size_t slot = hashed & mask();; slot = (slot + 1) & mask()) {
    std::uint32_t& held = slots_[slot];
    if (held == 0) {
      entries_.emplace_back(std::forward<K>(key), std::forward<V>(value));
      hashes_.push_back(hashed);
      held = static_cast<std::uint32_t>(entries_.size());
      return;
    }
    if (hashes_[held - 1] == hashed && same_key(entries_[held - 1].key, KeyView(key))) {
      entries_[held - 1].value = std::forward<V>(value);
      return;
    }
  }
}


template <class Key, class Value>
std::size_t LookupMap<Key, Value>::hash(KeyView key) {
  if constexpr (std::is_same_v<KeyView, std::string_view>) {
    return detail::hash_text(key);
  } else {
    return static_cast<std::size_t>(detail::mix(key.value()));
  }
}

}  // namespace pelk::abi
