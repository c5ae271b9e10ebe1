#pragma once
// The ABI definition model: an ABI document exactly as it was read from JSON,
// before any checking. Each record reads from a JSON object (keys in any
// order, unlisted keys skipped, absent defaulted members taking their
// default) or from a JSON array holding its members in declaration order.
// Nothing writes the model; ABI::from_str reads it and builds the checked
// ABI from it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pelk/json/error.hpp"
#include "pelk/result.hpp"
#include "pelk/types/name.hpp"

namespace pelk::abi::definition {

// new_type_name is another name for the type expression type_.
struct TypeDef {
  std::string new_type_name;
  std::string type_;  // JSON key "type"
};

struct Field {
  std::string name;
  std::string type_;  // JSON key "type"

  // Field { name: "from", type_: "name" }
  std::string debug_string() const;
};

// A record type: the fields of `base` (empty: none), then its own.
struct Struct {
  std::string name;
  std::string base;  // default: empty
  std::vector<Field> fields;

  // Struct { name: "transfer", base: "", fields: [Field { ... }, ...] }
  std::string debug_string() const;
};

// The type of an action's data.
struct Action {
  Name name;
  std::string type_;               // JSON key "type"
  std::string ricardian_contract;  // default: empty
};

// The row type of a table; the key data is carried only.
struct Table {
  Name name;
  std::string type_;                   // JSON key "type"
  std::string index_type;              // default: empty
  std::vector<std::string> key_names;
  std::vector<std::string> key_types;  // default: empty
};

struct ClausePair {
  std::string id;
  std::string body;
};

struct ErrorMessage {
  std::uint64_t error_code = 0;
  std::string error_msg;
};

// A tagged union over the listed type expressions.
struct Variant {
  std::string name;
  std::vector<std::string> types;  // default: empty

  // Variant { name: "v", types: ["uint8", "string"] }
  std::string debug_string() const;
};

// The type of an action's return value.
struct ActionResult {
  Name name;
  std::string result_type;
};

// The whole document. Every list defaults to empty; version is required.
struct ABIDefinition {
  // Reads a whole JSON text (one value, optionally surrounded by
  // whitespace); fails with the reader's message and position.
  static Result<ABIDefinition, json::JsonError> from_str(std::string_view json);

  std::string version;
  std::vector<TypeDef> types;
  std::vector<Struct> structs;
  std::vector<Action> actions;
  std::vector<Table> tables;
  std::vector<ClausePair> ricardian_clauses;
  std::vector<ErrorMessage> error_messages;
  std::vector<Variant> variants;
  std::vector<ActionResult> action_results;
};

}  // namespace pelk::abi::definition

namespace pelk::abi {

// The records whose names clash with nothing else are also reachable as
// abi::Struct and so on; the action record stays definition::Action.
using definition::ABIDefinition;
using definition::ActionResult;
using definition::ClausePair;
using definition::ErrorMessage;
using definition::Field;
using definition::Struct;
using definition::Table;
using definition::TypeDef;
using definition::Variant;

}  // namespace pelk::abi
