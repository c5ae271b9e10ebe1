// Which resolved types, structs and variants of an ABI may hold a private
// key: those from which a private_key is reachable in the graph of types.

#include <cstdint>
#include <vector>

#include "abi_data.hpp"

namespace pelk::abi {
namespace {

// The nodes of the graph are numbered: the types in the order they were
// made, then the structs, then the variants. Each edge leads from a node to
// one that contains it, so that one walk up from the private keys marks
// every holder once, however the types recurse.
class KeyHolders {
 public:
  explicit KeyHolders(ABIData& data)
      : data_(data),
        types_(static_cast<std::uint32_t>(data.nodes.size())),
        structs_(static_cast<std::uint32_t>(data.resolved_structs.size())) {}

  void run() {
    // Without a private key anywhere, nothing holds one.
    if (!find_private_keys()) return;
    index_containers();
    walk_up();
    data_.nodes.for_each([this](ResolvedType& type) { type.holds_private_key = holds_[type.index]; });
    for (ResolvedStruct& s : data_.resolved_structs) s.holds_private_key = holds_[id(s)];
    for (ResolvedVariant& v : data_.resolved_variants) v.holds_private_key = holds_[id(v)];
  }

 private:
  std::uint32_t id(const ResolvedType& type) const { return type.index; }
  std::uint32_t id(const ResolvedStruct& s) const {
    return types_ + static_cast<std::uint32_t>(&s - data_.resolved_structs.data());
  }
  std::uint32_t id(const ResolvedVariant& v) const {
    return types_ + structs_ + static_cast<std::uint32_t>(&v - data_.resolved_variants.data());
  }

  // Calls edge(part, whole) for every node and each node it contains.
  template <class Edge>
  void for_each_edge(Edge edge) {
    data_.nodes.for_each([&](const ResolvedType& type) {
      if (type.element != nullptr) edge(id(*type.element), id(type));
      if (type.variant != nullptr) edge(id(*type.variant), id(type));
      if (type.struct_ != nullptr) edge(id(*type.struct_), id(type));
    });
    for (const ResolvedStruct& s : data_.resolved_structs) {
      if (s.base != nullptr) edge(id(*s.base), id(s));
      if (s.base_type != nullptr) edge(id(*s.base_type), id(s));
      for (const ResolvedField& field : s.fields) edge(id(*field.resolved), id(s));
    }
    for (const ResolvedVariant& v : data_.resolved_variants) {
      for (const ResolvedAlternative& alternative : v.alternatives) edge(id(*alternative.resolved), id(v));
    }
  }

  // The containers of node n are containers_[first_[n]] up to
  // containers_[first_[n + 1]].
  void index_containers() {
    first_.assign(holds_.size() + 1, 0);
    for_each_edge([this](std::uint32_t part, std::uint32_t) { ++first_[part + 1]; });
    for (std::size_t n = 1; n < first_.size(); ++n) first_[n] += first_[n - 1];
    containers_.resize(first_.back());
    std::vector<std::uint32_t> next(first_.begin(), first_.end() - 1);
    for_each_edge([&](std::uint32_t part, std::uint32_t whole) { containers_[next[part]++] = whole; });
  }

  // Marks the private keys themselves; false when there are none.
  bool find_private_keys() {
    data_.nodes.for_each([this](const ResolvedType& type) {
      if (type.kind == ResolvedType::Kind::Builtin && type.builtin == AntelopeType::PrivateKey) todo_.push_back(id(type));
    });
    if (todo_.empty()) return false;
    holds_.assign(types_ + structs_ + data_.resolved_variants.size(), false);
    for (const std::uint32_t key : todo_) holds_[key] = true;
    return true;
  }

  void walk_up() {
    while (!todo_.empty()) {
      const std::uint32_t part = todo_.back();
      todo_.pop_back();
      for (std::uint32_t at = first_[part]; at < first_[part + 1]; ++at) {
        const std::uint32_t whole = containers_[at];
        if (holds_[whole]) continue;
        holds_[whole] = true;
        todo_.push_back(whole);
      }
    }
  }

  ABIData& data_;
  std::uint32_t types_;
  std::uint32_t structs_;
  std::vector<bool> holds_;  // per node
  std::vector<std::uint32_t> first_;
  std::vector<std::uint32_t> containers_;
  std::vector<std::uint32_t> todo_;  // holders whose containers are yet to be marked
};

}  // namespace

void mark_key_holders(ABIData& data) { KeyHolders(data).run(); }

}  // namespace pelk::abi
