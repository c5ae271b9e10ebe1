/*
 * Maps each ABI definition record from its JSON form onto its struct through a json::Deserialize
 * specialization, each handing read_record_into the record's name and a list of JSON keys bound to
 * members, every key marked either required or defaulted. ABIDefinition::from_str runs the whole
 * JSON text through these specializations, the outer ABIDefinition record reaching the inner ones
 * through its member lists. The debug_string methods write Field, Struct and Variant as text of
 * the form "Name { member: value, ... }", with each text passed through debug_quote.
 */
#include "pelk/abi/definition.hpp"

#include "pelk/json/record.hpp"
#include "pelk/text.hpp"

namespace pelk::json {

using namespace pelk::abi::definition;

// The JSON key "type" fills the member type_, and "new_type_name" fills new_type_name.
template <>
struct Deserialize<TypeDef> {
  template <class De>
  static Result<void, JsonError> read_into(De& de, TypeDef& out) {
    return read_record_into(de, out, "TypeDef", required("new_type_name", &TypeDef::new_type_name),
                            required("type", &TypeDef::type_));
  }
};

template <>
struct Deserialize<Field> {
  template <class De>
  static Result<void, JsonError> read_into(De& de, Field& out) {
    return read_record_into(de, out, "Field", required("name", &Field::name), required("type", &Field::type_));
  }
};

// Of a struct's keys only "base" is marked defaulted; "name" and "fields" are required, and each
// element of "fields" goes through the Field specialization above.
template <>
struct Deserialize<Struct> {
  template <class De>
  static Result<void, JsonError> read_into(De& de, Struct& out) {
    return read_record_into(de, out, "Struct", required("name", &Struct::name), defaulted("base", &Struct::base),
                            required("fields", &Struct::fields));
  }
};

template <>
struct Deserialize<Action> {
  template <class De>
  static Result<void, JsonError> read_into(De& de, Action& out) {
    return read_record_into(de, out, "Action", required("name", &Action::name), required("type", &Action::type_),
                            defaulted("ricardian_contract", &Action::ricardian_contract));
  }
};

// "key_names" is required and "key_types" only defaulted, so the two lists are read independently
// and nothing here checks that their lengths agree.
template <>
struct Deserialize<Table> {
  template <class De>
  static Result<void, JsonError> read_into(De& de, Table& out) {
    return read_record_into(de, out, "Table", required("name", &Table::name), required("type", &Table::type_),
                            defaulted("index_type", &Table::index_type), required("key_names", &Table::key_names),
                            defaulted("key_types", &Table::key_types));
  }
};

template <>
struct Deserialize<ClausePair> {
  template <class De>
  static Result<void, JsonError> read_into(De& de, ClausePair& out) {
    return read_record_into(de, out, "ClausePair", required("id", &ClausePair::id),
                            required("body", &ClausePair::body));
  }
};

template <>
struct Deserialize<ErrorMessage> {
  template <class De>
  static Result<void, JsonError> read_into(De& de, ErrorMessage& out) {
    return read_record_into(de, out, "ErrorMessage", required("error_code", &ErrorMessage::error_code),
                            required("error_msg", &ErrorMessage::error_msg));
  }
};

template <>
struct Deserialize<Variant> {
  template <class De>
  static Result<void, JsonError> read_into(De& de, Variant& out) {
    return read_record_into(de, out, "Variant", required("name", &Variant::name),
                            defaulted("types", &Variant::types));
  }
};

template <>
struct Deserialize<ActionResult> {
  template <class De>
  static Result<void, JsonError> read_into(De& de, ActionResult& out) {
    return read_record_into(de, out, "ActionResult", required("name", &ActionResult::name),
                            required("result_type", &ActionResult::result_type));
  }
};

// "version" is the only key of an ABI definition marked required; every list of types, structs,
// actions, tables, clauses, error messages, variants and action results is marked defaulted.
template <>
struct Deserialize<ABIDefinition> {
  template <class De>
  static Result<void, JsonError> read_into(De& de, ABIDefinition& out) {
    return read_record_into(
        de, out, "ABIDefinition", required("version", &ABIDefinition::version),
        defaulted("types", &ABIDefinition::types), defaulted("structs", &ABIDefinition::structs),
        defaulted("actions", &ABIDefinition::actions), defaulted("tables", &ABIDefinition::tables),
        defaulted("ricardian_clauses", &ABIDefinition::ricardian_clauses),
        defaulted("error_messages", &ABIDefinition::error_messages), defaulted("variants", &ABIDefinition::variants),
        defaulted("action_results", &ABIDefinition::action_results));
  }
};

}  // namespace pelk::json

namespace pelk::abi::definition {

// The whole JSON text is parsed as one ABIDefinition through the specializations above; any
// failure comes back as a JsonError.
Result<ABIDefinition, json::JsonError> ABIDefinition::from_str(std::string_view json) {
  return json::from_str<ABIDefinition>(json);
}

std::string Field::debug_string() const {
  return "Field { name: " + debug_quote(name) + ", type_: " + debug_quote(type_) + " }";
}

// A separator goes only between fields, so two fields give "fields: [Field { ... }, Field { ... }]
// }" and no fields give "fields: [] }".
std::string Struct::debug_string() const {
  std::string out = "Struct { name: " + debug_quote(name) + ", base: " + debug_quote(base) + ", fields: [";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i != 0) out += ", ";
    out += fields[i].debug_string();
  }
  out += "] }";
  return out;
}

// The types are quoted texts joined the same way as the struct's fields, e.g. "types: [\"a\",
// \"b\"] }".
std::string Variant::debug_string() const {
  std::string out = "Variant { name: " + debug_quote(name) + ", types: [";
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (i != 0) out += ", ";
    out += debug_quote(types[i]);
  }
  out += "] }";
  return out;
}

}  // namespace pelk::abi::definition
