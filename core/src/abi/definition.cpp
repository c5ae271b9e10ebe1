#include "pelk/abi/definition.hpp"

#include "pelk/json/record.hpp"
#include "pelk/text.hpp"

namespace pelk::json {

using namespace pelk::abi::definition;

template <>
struct Deserialize<TypeDef> {
  static Result<TypeDef, JsonError> read(Deserializer& de) {
    return read_record<TypeDef>(de, "TypeDef", required("new_type_name", &TypeDef::new_type_name),
                                required("type", &TypeDef::type_));
  }
};

template <>
struct Deserialize<Field> {
  static Result<Field, JsonError> read(Deserializer& de) {
    return read_record<Field>(de, "Field", required("name", &Field::name), required("type", &Field::type_));
  }
};

template <>
struct Deserialize<Struct> {
  static Result<Struct, JsonError> read(Deserializer& de) {
    return read_record<Struct>(de, "Struct", required("name", &Struct::name), defaulted("base", &Struct::base),
                               required("fields", &Struct::fields));
  }
};

template <>
struct Deserialize<Action> {
  static Result<Action, JsonError> read(Deserializer& de) {
    return read_record<Action>(de, "Action", required("name", &Action::name), required("type", &Action::type_),
                               defaulted("ricardian_contract", &Action::ricardian_contract));
  }
};

template <>
struct Deserialize<Table> {
  static Result<Table, JsonError> read(Deserializer& de) {
    return read_record<Table>(de, "Table", required("name", &Table::name), required("type", &Table::type_),
                              defaulted("index_type", &Table::index_type), required("key_names", &Table::key_names),
                              defaulted("key_types", &Table::key_types));
  }
};

template <>
struct Deserialize<ClausePair> {
  static Result<ClausePair, JsonError> read(Deserializer& de) {
    return read_record<ClausePair>(de, "ClausePair", required("id", &ClausePair::id),
                                   required("body", &ClausePair::body));
  }
};

template <>
struct Deserialize<ErrorMessage> {
  static Result<ErrorMessage, JsonError> read(Deserializer& de) {
    return read_record<ErrorMessage>(de, "ErrorMessage", required("error_code", &ErrorMessage::error_code),
                                     required("error_msg", &ErrorMessage::error_msg));
  }
};

template <>
struct Deserialize<Variant> {
  static Result<Variant, JsonError> read(Deserializer& de) {
    return read_record<Variant>(de, "Variant", required("name", &Variant::name),
                                defaulted("types", &Variant::types));
  }
};

template <>
struct Deserialize<ActionResult> {
  static Result<ActionResult, JsonError> read(Deserializer& de) {
    return read_record<ActionResult>(de, "ActionResult", required("name", &ActionResult::name),
                                     required("result_type", &ActionResult::result_type));
  }
};

template <>
struct Deserialize<ABIDefinition> {
  static Result<ABIDefinition, JsonError> read(Deserializer& de) {
    return read_record<ABIDefinition>(
        de, "ABIDefinition", required("version", &ABIDefinition::version), defaulted("types", &ABIDefinition::types),
        defaulted("structs", &ABIDefinition::structs), defaulted("actions", &ABIDefinition::actions),
        defaulted("tables", &ABIDefinition::tables), defaulted("ricardian_clauses", &ABIDefinition::ricardian_clauses),
        defaulted("error_messages", &ABIDefinition::error_messages), defaulted("variants", &ABIDefinition::variants),
        defaulted("action_results", &ABIDefinition::action_results));
  }
};

}  // namespace pelk::json

namespace pelk::abi::definition {

Result<ABIDefinition, json::JsonError> ABIDefinition::from_str(std::string_view json) {
  return json::from_str<ABIDefinition>(json);
}

std::string Field::debug_string() const {
  return "Field { name: " + debug_quote(name) + ", type_: " + debug_quote(type_) + " }";
}

std::string Struct::debug_string() const {
  std::string out = "Struct { name: " + debug_quote(name) + ", base: " + debug_quote(base) + ", fields: [";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i != 0) out += ", ";
    out += fields[i].debug_string();
  }
  out += "] }";
  return out;
}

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
