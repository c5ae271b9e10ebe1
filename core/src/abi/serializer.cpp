#include "pelk/abi/serializer.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "abi_data.hpp"
#include "quote.hpp"
#include "pelk/text.hpp"

namespace pelk::abi {

namespace {

constexpr std::string_view kVersionPrefix = "eosio::abi/1.";

ABIError integrity(std::string message) { return ABIError::integrity_error(std::move(message)); }

using TypedefMap = ABI::TypedefMap;

// The checks of validate, each pass walking its table in order. Alias and
// base chains are followed with a memo per entry, so a chain is walked once
// however many entries lead into it, and a chain that loops ends.
class Validator {
 public:
  explicit Validator(const ABIData& data)
      : data_(data),
        alias_state_(data.typedefs.size(), State::Unknown),
        base_state_(data.structs.size(), Chain::Unknown),
        missing_base_(data.structs.size()) {
    reserve_uses();
  }

  // After a successful run, the texts it checked.
  TypeUses uses() && { return std::move(uses_); }

  Result<void, ABIError> run() {
    PELK_TRY_VOID(check_alias_cycles());
    PELK_TRY_VOID(check_typedefs());
    PELK_TRY_VOID(check_structs());
    PELK_TRY_VOID(check_variants());
    PELK_TRY_VOID(check_named_types(data_.actions, "action"));
    PELK_TRY_VOID(check_named_types(data_.tables, "table"));
    PELK_TRY_VOID(check_named_types(data_.action_results, "action result"));
    return {};
  }

 private:
  enum class State : std::uint8_t { Unknown, OnPath, Yes, No };

  // The alias that a typedef's target leads to: the target itself when it
  // is an alias, else its name without suffixes when that is one. Following
  // the target whole is the rule of the coders; following it stripped is
  // the rule of is_type, so a loop through suffixes ("a" for "a[]") is a
  // cycle too.
  std::optional<std::size_t> next_alias(std::size_t alias) const {
    const TypeName target(data_.typedefs.entry(alias).value);
    if (auto whole = data_.typedefs.index_of(target.text())) return whole;
    const TypeName base = target.strip_suffixes();
    if (base.text().size() == target.text().size()) return std::nullopt;
    return data_.typedefs.index_of(base.text());
  }

  // Marks every alias whose chain runs into a loop (State::Yes).
  bool leads_to_cycle(std::size_t start) {
    path_.clear();
    State result = State::No;
    for (std::optional<std::size_t> at = start; at; at = next_alias(*at)) {
      const State state = alias_state_[*at];
      if (state != State::Unknown) {
        result = state == State::No ? State::No : State::Yes;
        break;
      }
      alias_state_[*at] = State::OnPath;
      path_.push_back(*at);
    }
    for (const std::size_t alias : path_) alias_state_[alias] = result;
    return result == State::Yes;
  }

  Result<void, ABIError> check_alias_cycles() {
    for (std::size_t i = 0; i < data_.typedefs.size(); ++i) {
      if (leads_to_cycle(i)) return fail(integrity("circular reference in type " + ticked(data_.typedefs.entry(i).key)));
    }
    std::fill(alias_state_.begin(), alias_state_.end(), State::Unknown);
    return {};
  }

  // Room for every text that may be kept.
  void reserve_uses() {
    std::size_t fields = 0;
    for (const auto& entry : data_.structs) fields += entry.value.fields.size();
    std::size_t alternatives = 0;
    for (const auto& entry : data_.variants) alternatives += entry.value.types.size();
    uses_.fields.reserve(fields);
    uses_.alternatives.reserve(alternatives);
    uses_.known.reserve(fields + alternatives);
  }

  // is_type of a text that no field or alternative names (an alias's
  // target, the type of an action, a table or an action result): taken from
  // the texts checked when it is one, else found without keeping it.
  bool is_type(TypeName type) {
    const std::size_t hashed = TypedefMap::hash(type.text());
    if (const auto at = uses_.known.index_of(type.text(), hashed)) return uses_.known.entry(*at).value;
    return find_type(type, hashed);
  }

  // The position of type's text among the texts checked, checking it the
  // first time: an ABI names the same few types in most of its fields.
  std::uint32_t check(TypeName type) {
    const std::size_t hashed = TypedefMap::hash(type.text());
    if (const auto at = uses_.known.index_of(type.text(), hashed)) return static_cast<std::uint32_t>(*at);
    const bool answer = find_type(type, hashed);
    uses_.known.insert_or_assign(type.text(), answer, hashed);
    return static_cast<std::uint32_t>(uses_.known.size() - 1);
  }

  // is_type, recording where the text stands in `uses`.
  bool is_type_recorded(TypeName type, std::vector<std::uint32_t>& positions) {
    const std::uint32_t at = check(type);
    positions.push_back(at);
    return uses_.known.entry(at).value;
  }

  // is_type, remembering for each alias whether its target is a type.
  // `type_hash` is hash(type), which serves again when nothing is stripped.
  bool find_type(TypeName type, std::size_t type_hash) {
    const TypeName base = type.strip_suffixes();
    if (base.builtin()) return true;
    const std::size_t hashed =
        base.text().size() == type.text().size() ? type_hash : TypedefMap::hash(base.text());
    if (is_record(base, hashed)) return true;
    const auto alias = data_.typedefs.index_of(base.text(), hashed);
    return alias && alias_is_type(*alias);
  }

  bool is_record(TypeName name, std::size_t hashed) const {
    return data_.structs.index_of(name.text(), hashed) || data_.variants.index_of(name.text(), hashed);
  }

  bool alias_is_type(std::size_t start) {
    path_.clear();
    State result = State::No;
    for (std::size_t at = start;;) {
      const State state = alias_state_[at];
      if (state != State::Unknown) {
        // An alias met again along the way is not a type.
        result = state == State::Yes ? State::Yes : State::No;
        break;
      }
      alias_state_[at] = State::OnPath;
      path_.push_back(at);
      const TypeName base = TypeName(data_.typedefs.entry(at).value).strip_suffixes();
      const std::size_t hashed = TypedefMap::hash(base.text());
      if (base.builtin() || is_record(base, hashed)) {
        result = State::Yes;
        break;
      }
      const auto next = data_.typedefs.index_of(base.text(), hashed);
      if (!next) break;
      at = *next;
    }
    for (const std::size_t alias : path_) alias_state_[alias] = result;
    return result == State::Yes;
  }

  Result<void, ABIError> check_typedefs() {
    for (const auto& [name, target] : data_.typedefs) {
      if (name.empty()) return fail(integrity("empty name in typedef"));
      if (!is_type(target)) return fail(integrity("invalid type used in typedef " + ticked(target)));
    }
    return {};
  }

  // Where a struct's chain of bases ends: at a struct without a base, at a
  // name that is not a struct, or in a loop.
  enum class Chain : std::uint8_t { Unknown, OnPath, Ends, Missing, Loops };

  // Follows the base chain of a struct; on a missing base, records its name.
  Chain check_base_chain(std::size_t start) {
    path_.clear();
    Chain result = Chain::Ends;
    std::string_view missing;
    for (std::size_t at = start;;) {
      const Chain state = base_state_[at];
      if (state != Chain::Unknown) {
        result = state == Chain::OnPath ? Chain::Loops : state;
        missing = missing_base_[at];
        break;
      }
      base_state_[at] = Chain::OnPath;
      path_.push_back(at);
      const std::string& base = data_.structs.entry(at).value.base;
      if (base.empty()) break;
      const auto next = data_.structs.index_of(base);
      if (!next) {
        result = Chain::Missing;
        missing = base;
        break;
      }
      at = *next;
    }
    for (const std::size_t s : path_) {
      base_state_[s] = result;
      missing_base_[s] = missing;
    }
    return result;
  }

  Result<void, ABIError> check_structs() {
    for (std::size_t i = 0; i < data_.structs.size(); ++i) {
      const Struct& s = data_.structs.entry(i).value;
      if (s.name.empty()) return fail(integrity("empty name in struct definition"));
      if (!s.base.empty()) {
        const Chain chain = check_base_chain(i);
        if (chain == Chain::Loops) return fail(integrity("circular reference in struct " + primed(s.name)));
        if (chain == Chain::Missing) {
          return fail(integrity("invalid type used in " + primed(s.name + "::base") + ": " + ticked(missing_base_[i])));
        }
      }
      for (const Field& field : s.fields) {
        if (!is_type_recorded(TypeName(field.type_).without_binary_extension(), uses_.fields)) {
          return fail(integrity("invalid type used in field " + primed(s.name + "::" + field.name) + ": " +
                                ticked(field.type_)));
        }
      }
    }
    return {};
  }

  Result<void, ABIError> check_variants() {
    for (const auto& [name, variant] : data_.variants) {
      if (name.empty()) return fail(integrity("empty name in variant definition"));
      for (const std::string& type : variant.types) {
        if (!is_type_recorded(type, uses_.alternatives)) {
          return fail(integrity("invalid type " + ticked(type) + " used in variant " + primed(name)));
        }
      }
    }
    return {};
  }

  Result<void, ABIError> check_named_types(const LookupMap<Name, std::string>& map, std::string_view what) {
    for (const auto& [name, type] : map) {
      if (!is_type(type)) {
        return fail(integrity("invalid type " + ticked(type) + " used in " + std::string(what) + " " +
                              primed(name.text().view())));
      }
    }
    return {};
  }

  const ABIData& data_;
  std::vector<State> alias_state_;
  std::vector<Chain> base_state_;
  std::vector<std::string_view> missing_base_;
  std::vector<std::size_t> path_;
  TypeUses uses_;
};

// is_type of the ABI while its aliases are inserted, each alias's answer
// kept: whether its target is a type. Every question asked so far was
// answered no, since a yes ends the build; so an answer only ever turns from
// no to yes, when an alias is inserted or given a new target that is a type,
// and then every alias whose target leads to it turns too, each once.
class AliasAnswers {
 public:
  explicit AliasAnswers(const ABIData& data) : data_(data) {}

  bool is_type(TypeName type) const {
    const TypeName base = type.strip_suffixes();
    return names_type(base, TypedefMap::hash(base.text()));
  }

  // After the alias at `index` of typedefs was inserted or given a new
  // target.
  void inserted(std::size_t index) {
    if (index == answers_.size()) answers_.emplace_back();
    Answer& answer = answers_[index];
    ++answer.version;
    const TypeName base = TypeName(data_.typedefs.entry(index).value).strip_suffixes();
    const std::size_t hashed = TypedefMap::hash(base.text());
    // Replacing a target that was a type happens only to an alias that
    // is_type never reaches (its name has suffixes), so nothing waits on it.
    answer.yes = names_type(base, hashed);
    if (!base.builtin() && !data_.structs.index_of(base.text(), hashed)) wait_on(base, hashed, index);
    if (answer.yes) turn_yes_behind(index);
  }

 private:
  struct Answer {
    bool yes = false;
    std::uint32_t version = 0;  // how many targets the alias has had
  };
  // An alias whose target strips to a name, as long as its version is the
  // same.
  struct Waiter {
    std::uint32_t alias;
    std::uint32_t version;
  };

  bool names_type(TypeName name, std::size_t hashed) const {
    if (name.builtin() || data_.structs.index_of(name.text(), hashed)) return true;
    const auto alias = data_.typedefs.index_of(name.text(), hashed);
    return alias && *alias < answers_.size() && answers_[*alias].yes;
  }

  // Records that the alias's answer is the one of the alias named `name`,
  // whether there is one yet or not.
  void wait_on(TypeName name, std::size_t hashed, std::size_t alias) {
    std::size_t list = waiters_.size();
    if (const auto at = lists_.index_of(name.text(), hashed)) {
      list = lists_.entry(*at).value;
    } else {
      lists_.insert_or_assign(std::string(name.text()), list, hashed);
      waiters_.emplace_back();
    }
    waiters_[list].push_back({static_cast<std::uint32_t>(alias), answers_[alias].version});
  }

  // The aliases that wait on the name of one that turned yes, and those
  // that wait on theirs, and so on.
  void turn_yes_behind(std::size_t start) {
    std::vector<std::size_t> todo{start};
    while (!todo.empty()) {
      const std::size_t alias = todo.back();
      todo.pop_back();
      const std::size_t* list = lists_.find(data_.typedefs.entry(alias).key);
      if (list == nullptr) continue;
      for (const Waiter& w : waiters_[*list]) {
        Answer& answer = answers_[w.alias];
        if (w.version != answer.version || answer.yes) continue;
        answer.yes = true;
        todo.push_back(w.alias);
      }
    }
  }

  const ABIData& data_;
  std::vector<Answer> answers_;  // per typedef entry
  // Per name that some alias's target strips to, the aliases waiting on it.
  LookupMap<std::string, std::size_t> lists_;
  std::vector<std::vector<Waiter>> waiters_;
};

}  // namespace

Result<void, ABIError> validate(const ABIData& data, TypeUses* uses) {
  Validator validator(data);
  PELK_TRY_VOID(validator.run());
  if (uses != nullptr) *uses = std::move(validator).uses();
  return {};
}

const ABI::TypedefMap& ABI::typedefs() const { return data_->typedefs; }
const ABI::StructMap& ABI::structs() const { return data_->structs; }
const ABI::ActionMap& ABI::actions() const { return data_->actions; }
const ABI::TableMap& ABI::tables() const { return data_->tables; }
const ABI::VariantMap& ABI::variants() const { return data_->variants; }
const ABI::ActionResultMap& ABI::action_results() const { return data_->action_results; }

Result<ABI, ABIError> ABI::from_str(std::string_view json) {
  PELK_TRY(ABIDefinition definition, ABIDefinition::from_str(json),
           [](json::JsonError e) { return ABIError::json_error(make_cause(std::move(e))); });
  return build(std::move(definition));
}

Result<ABI, ABIError> ABI::from_definition(const ABIDefinition& definition) { return build(definition); }

Result<ABI, ABIError> ABI::build(ABIDefinition definition) {
  if (definition.version.size() < kVersionPrefix.size() || !definition.version.starts_with(kVersionPrefix)) {
    return fail(ABIError::version_error(std::move(definition.version)));
  }
  auto data = std::make_shared<ABIData>();

  data->structs.reserve(definition.structs.size());
  for (Struct& s : definition.structs) {
    std::string key = s.name;
    data->structs.insert_or_assign(std::move(key), std::move(s));
  }
  // Each alias is checked against the aliases before it and every struct,
  // but no variant yet.
  data->typedefs.reserve(definition.types.size());
  AliasAnswers aliases(*data);
  for (TypeDef& t : definition.types) {
    if (aliases.is_type(t.new_type_name)) return fail(integrity("type already exists: " + ticked(t.new_type_name)));
    const std::size_t hashed = TypedefMap::hash(t.new_type_name);
    const std::size_t index = data->typedefs.index_of(t.new_type_name, hashed).value_or(data->typedefs.size());
    data->typedefs.insert_or_assign(std::move(t.new_type_name), std::move(t.type_), hashed);
    aliases.inserted(index);
  }
  data->actions.reserve(definition.actions.size());
  for (definition::Action& a : definition.actions) data->actions.insert_or_assign(a.name, std::move(a.type_));
  data->tables.reserve(definition.tables.size());
  for (Table& t : definition.tables) data->tables.insert_or_assign(t.name, std::move(t.type_));
  data->variants.reserve(definition.variants.size());
  for (Variant& v : definition.variants) {
    std::string key = v.name;
    data->variants.insert_or_assign(std::move(key), std::move(v));
  }
  data->action_results.reserve(definition.action_results.size());
  for (ActionResult& r : definition.action_results) {
    data->action_results.insert_or_assign(r.name, std::move(r.result_type));
  }

  // A name listed twice replaced its first entry, so its table came out short.
  const std::pair<std::size_t, std::size_t> counts[] = {
      {definition.types.size(), data->typedefs.size()},   {definition.structs.size(), data->structs.size()},
      {definition.actions.size(), data->actions.size()},  {definition.tables.size(), data->tables.size()},
      {definition.variants.size(), data->variants.size()},
      {definition.action_results.size(), data->action_results.size()},
  };
  static constexpr std::string_view kDuplicates[] = {
      "duplicate type definition detected",     "duplicate struct definition detected",
      "duplicate action definition detected",   "duplicate table definition detected",
      "duplicate variants definition detected", "duplicate action result definition detected",
  };
  for (std::size_t i = 0; i < std::size(counts); ++i) {
    if (counts[i].first != counts[i].second) return fail(integrity(std::string(kDuplicates[i])));
  }

  TypeUses uses;
  PELK_TRY_VOID(abi::validate(*data, &uses));
  resolve_types(*data, uses);
  return ABI(std::move(data));
}

bool ABI::is_type(TypeName type) const {
  const TypeName base = type.strip_suffixes();
  if (base.builtin()) return true;
  const std::size_t hashed = TypedefMap::hash(base.text());
  // Validation made sure that every alias's target is a type.
  return data_->structs.index_of(base.text(), hashed) || data_->variants.index_of(base.text(), hashed) ||
         data_->typedefs.index_of(base.text(), hashed);
}

Result<void, ABIError> ABI::validate() const { return abi::validate(*data_, nullptr); }

namespace {

void append_text_key(std::string& out, const std::string& key) { out += debug_quote(key); }
void append_text_key(std::string& out, Name key) { out += key.text().view(); }
void append_value(std::string& out, const std::string& value) { out += debug_quote(value); }
template <class T>
void append_value(std::string& out, const T& record) {
  out += record.debug_string();
}

template <class Map>
void append_map(std::string& out, std::string_view label, const Map& map) {
  out += label;
  out += ": {";
  bool first = true;
  for (const auto& [key, value] : map) {
    if (!first) out += ", ";
    first = false;
    append_text_key(out, key);
    out += ": ";
    append_value(out, value);
  }
  out += '}';
}

}  // namespace

std::string ABI::debug_string() const {
  std::string out = "ABI { ";
  append_map(out, "typedefs", data_->typedefs);
  append_map(out, ", structs", data_->structs);
  append_map(out, ", actions", data_->actions);
  append_map(out, ", tables", data_->tables);
  append_map(out, ", variants", data_->variants);
  append_map(out, ", action_results", data_->action_results);
  out += " }";
  return out;
}

}  // namespace pelk::abi
