#pragma once
// The ABI: a checked ABI definition made of six lookup tables, immutable once
// built, with its type expressions resolved for the encoder and the decoder
// (see resolved.hpp).
//
//   auto abi = ABI::from_str(json_text);   // read, build and validate
//   abi->is_type("name[]");                // true
//   abi->structs().find("transfer");       // the Struct, or null
//
// The encoder and the decoder (encoder.cpp, decoder.cpp) code a JSON-like
// value as a type the ABI names, aliases followed:
//
//   Bytes data;
//   abi->encode_variant_(true, data, "transfer", args);   // args: json::Value
//   ByteStream stream(data.view());
//   auto args_back = abi->decode_variant_(stream, "transfer");
//
// Built-in values go through AntelopeValue; the coders write and read only
// counts, presence bytes and variant tags themselves. Arrays "T[]" are a
// varuint32 count and the elements; a sized array "T[N]" is exactly N
// elements without a count, and encoding refuses an input array of another
// length. Both coders stop at kMaxCoderDepth nested levels, and a decoding
// may have made at most kDecodeValueAllowance + kDecodeValuesPerByte values
// per byte it has read, so that data needing no bytes (arrays of empty
// structs) cannot make it allocate without bound, however long the input.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "pelk/abi/definition.hpp"
#include "pelk/abi/error.hpp"
#include "pelk/abi/resolved.hpp"
#include "pelk/abi/typename.hpp"
#include "pelk/bytes.hpp"
#include "pelk/bytestream.hpp"
#include "pelk/json/value.hpp"
#include "pelk/result.hpp"
#include "pelk/types/antelopetype.hpp"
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
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  const Entry& entry(std::size_t index) const { return entries_[index]; }

  // The position of key's entry; `hashed` is hash(key).
  std::optional<std::size_t> index_of(KeyView key, std::size_t hashed) const {
    if (slots_.empty()) return std::nullopt;
    for (std::size_t slot = hashed & mask();; slot = (slot + 1) & mask()) {
      const std::uint32_t held = slots_[slot];
      if (held == 0) return std::nullopt;
      if (KeyView(entries_[held - 1].key) == key) return held - 1;
    }
  }
  std::optional<std::size_t> index_of(KeyView key) const { return index_of(key, hash(key)); }
  const Value* find(KeyView key) const {
    const auto index = index_of(key);
    return index ? &entries_[*index].value : nullptr;
  }
  bool contains(KeyView key) const { return index_of(key).has_value(); }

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
    if (KeyView(entries_[held - 1].key) == KeyView(key)) {
      entries_[held - 1].value = std::forward<V>(value);
      return;
    }
  }
}

namespace detail {

// Seeded once per process, so that texts chosen to collide in one process
// do not collide in another.
std::uint64_t hash_seed();

inline std::uint64_t mix(std::uint64_t v) {
  v = (v ^ (v >> 30)) * 0xbf58476d1ce4e5b9ULL;
  v = (v ^ (v >> 27)) * 0x94d049bb133111ebULL;
  return v ^ (v >> 31);
}

template <class T>
T load(const char* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// The bytes after the whole words, read in at most two loads that may
// overlap bytes already read.
inline std::uint64_t text_tail(const char* data, std::size_t size) {
  if (size >= 8) return load<std::uint64_t>(data + size - 8);
  if (size >= 4) return load<std::uint32_t>(data) | std::uint64_t{load<std::uint32_t>(data + size - 4)} << 32;
  if (size == 0) return 0;
  const auto byte = [&](std::size_t at) { return std::uint64_t{static_cast<unsigned char>(data[at])}; };
  return byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16;
}

inline std::uint64_t seed() {
  static const std::uint64_t value = hash_seed();
  return value;
}

// A text is hashed as its words before the last 1 to 8 bytes, then those
// bytes (text_tail), then its length. The state after the words depends on
// them alone, so the hash of every prefix of a text can be had from the
// states of one pass over it (PrefixHashes).
inline std::size_t words_before_tail(std::size_t size) { return size == 0 ? 0 : (size - 1) / 8; }

inline std::uint64_t next_state(std::uint64_t state, const char* word) { return mix(state ^ load<std::uint64_t>(word)); }

inline std::size_t finish_hash(std::uint64_t state, const char* data, std::size_t size) {
  return static_cast<std::size_t>(mix(state ^ text_tail(data, size)) + size * 0x9e3779b97f4a7c15ULL);
}

inline std::size_t hash_text(std::string_view text) {
  std::uint64_t state = seed();
  const std::size_t words = words_before_tail(text.size());
  for (std::size_t i = 0; i < words; ++i) state = next_state(state, text.data() + 8 * i);
  return finish_hash(state, text.data(), text.size());
}

// hash_text of each prefix of a text in constant time: the resolving of a
// long chain of suffixes looks up every level of the text.
class PrefixHashes {
 public:
  explicit PrefixHashes(std::string_view text) : text_(text) {
    if (text.size() <= kDirect) return;
    const std::size_t words = words_before_tail(text.size());
    states_.reserve(words + 1);
    states_.push_back(seed());
    for (std::size_t i = 0; i < words; ++i) states_.push_back(next_state(states_.back(), text.data() + 8 * i));
  }
  std::size_t of(std::size_t length) const {
    if (states_.empty()) return hash_text(text_.substr(0, length));
    return finish_hash(states_[words_before_tail(length)], text_.data(), length);
  }

 private:
  // Texts this short are hashed afresh for each prefix.
  static constexpr std::size_t kDirect = 64;
  std::string_view text_;
  std::vector<std::uint64_t> states_;  // after 0, 1, 2, ... whole words
};

}  // namespace detail

template <class Key, class Value>
std::size_t LookupMap<Key, Value>::hash(KeyView key) {
  if constexpr (std::is_same_v<KeyView, std::string_view>) {
    return detail::hash_text(key);
  } else {
    return static_cast<std::size_t>(detail::mix(key.value()));
  }
}

// A count or a variant tag read by the decoder must be below this.
inline constexpr std::size_t kMaxDecodeCount = 1'000'000;
// The deepest nesting of types and data either coder follows: array,
// optional and variant elements, struct fields and bases each add a level.
inline constexpr std::size_t kMaxCoderDepth = 64;
// A decoding that has read n bytes has made at most kDecodeValueAllowance +
// kDecodeValuesPerByte * n values (every array item, optional or variant
// payload, struct and field counts one).
inline constexpr std::size_t kDecodeValueAllowance = 4096;
inline constexpr std::size_t kDecodeValuesPerByte = 16;

class ABI {
 public:
  using TypedefMap = LookupMap<std::string, std::string>;
  using StructMap = LookupMap<std::string, Struct>;
  using ActionMap = LookupMap<Name, std::string>;
  using TableMap = LookupMap<Name, std::string>;
  using VariantMap = LookupMap<std::string, Variant>;
  using ActionResultMap = LookupMap<Name, std::string>;

  // Reads the JSON text as an ABIDefinition (failing with JsonError, the
  // reader's error as its cause) and builds from it.
  static Result<ABI, ABIError> from_str(std::string_view json);
  // Checks the version, fills the six tables, rejects duplicates and
  // validates; the first failure is returned and nothing is kept.
  static Result<ABI, ABIError> from_definition(const ABIDefinition& definition);

  // Whether the expression, stripped of its "[]", "[N]" and "?" suffixes,
  // is a built-in name, an alias of a type, a struct or a variant. "$" is
  // not stripped. Allocates nothing.
  bool is_type(TypeName type) const;
  // The integrity checks of building, in their order; the first fault is
  // an IntegrityError.
  Result<void, ABIError> validate() const;

  // ABI { typedefs: {...}, structs: {...}, actions: {...}, tables: {...},
  // variants: {...}, action_results: {...} }
  std::string debug_string() const;

  const TypedefMap& typedefs() const { return data_->typedefs; }
  const StructMap& structs() const { return data_->structs; }
  const ActionMap& actions() const { return data_->actions; }
  const TableMap& tables() const { return data_->tables; }
  const VariantMap& variants() const { return data_->variants; }
  const ActionResultMap& action_results() const { return data_->action_results; }

  // The resolved form of an expression the ABI mentions (a struct, variant
  // or alias name, an alias's target, a base, a field's type without "$",
  // a variant's alternative, or a built-in name met among these); null for
  // others.
  const ResolvedType* find_resolved(TypeName type) const;
  // The resolved form of any expression; nodes for one the ABI never
  // mentions are made in scratch.
  const ResolvedType& resolve(TypeName type, ResolvedScratch& scratch) const;
  const ResolvedStruct* resolved_struct(std::string_view name) const;
  const ResolvedVariant* resolved_variant(std::string_view name) const;

  // Appends the binary form of value as the type that `type` names. The
  // first failure is returned unchanged from whatever depth it arose at; out
  // may then hold the bytes written before it. `allow_extensions` is the
  // binary-extension flag: every caller sets it, and it changes nothing
  // (extension fields are accepted at every depth).
  Result<void, ABIError> encode_variant_(bool allow_extensions, Bytes& out, TypeName type,
                                         const json::Value& value) const;
  // The same for a struct given by its definition (one of this ABI's own,
  // or another whose field types this ABI knows).
  Result<void, ABIError> encode_struct(bool allow_extensions, Bytes& out, const Struct& s,
                                       const json::Value& value) const;

  // Reads one value of the type that `type` names and returns its JSON-like
  // form. Bytes after it stay unread; after a failure the stream stands
  // wherever reading stopped.
  Result<json::Value, ABIError> decode_variant_(ByteStream& stream, TypeName type) const;
  // The same for a struct given by its definition: a JSON object of its
  // base's members, then its own.
  Result<json::Value, ABIError> decode_struct(ByteStream& stream, const Struct& s) const;

 private:
  class AliasAnswers;
  class Validator;
  class Resolver;
  class Encoder;
  class Decoder;

  // Built once, then never changed.
  struct Data {
    TypedefMap typedefs;
    StructMap structs;
    ActionMap actions;
    TableMap tables;
    VariantMap variants;
    ActionResultMap action_results;

    // Per typedef entry: the text its chain of aliases ends at.
    std::vector<std::string_view> alias_targets;
    ResolvedTypeArena nodes{128};
    LookupMap<std::string_view, const ResolvedType*> resolved;
    std::vector<ResolvedStruct> resolved_structs;  // parallel to structs
    std::vector<ResolvedField> resolved_fields;
    std::vector<ResolvedVariant> resolved_variants;  // parallel to variants
    std::vector<ResolvedAlternative> resolved_alternatives;
  };

  // The type texts that validation checked, kept for resolving: each
  // distinct text once with whether it is a type, and per struct field and
  // per variant alternative, in order, the position of its text.
  struct TypeUses {
    LookupMap<std::string_view, bool> known;
    std::vector<std::uint32_t> fields;
    std::vector<std::uint32_t> alternatives;
  };

  explicit ABI(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
  static Result<ABI, ABIError> build(ABIDefinition definition);
  // Fills the resolved forms of a validated ABI; `uses` is what its
  // validation recorded.
  static void resolve_types(Data& data, const TypeUses& uses);

  // Shared and immutable, so copies are cheap and every pointer into it
  // (resolved forms, texts) stays valid while any copy lives.
  std::shared_ptr<const Data> data_;
};

// Reads one value of a built-in type and returns its JSON form; a failed
// read is a DeserializeError naming `what`, the reader's error its cause.
Result<json::Value, ABIError> read_value(ByteStream& stream, AntelopeType type, std::string_view what);

// Reads a varuint32 count or tag; a failed read is a DeserializeError naming
// `what`, and a value of kMaxDecodeCount or more an IntegrityError.
Result<std::size_t, ABIError> decode_usize(ByteStream& stream, std::string_view what);

}  // namespace pelk::abi
