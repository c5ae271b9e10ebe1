#pragma once
// The ABI: a checked ABI definition made of six lookup tables, immutable once
// built.
//
//   auto abi = ABI::from_str(json_text);   // read, build and validate
//   abi->is_type("name[]");                // true
//   abi->structs().find("transfer");       // the Struct, or null
//
// The encoder and the decoder code a JSON-like value as a type the ABI
// names, aliases followed:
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
// length. Both coders bound how deep they nest, and the decoder how many
// values it makes per byte it reads.

#include <memory>
#include <string>
#include <string_view>

#include "pelk/abi/definition.hpp"
#include "pelk/abi/error.hpp"
#include "pelk/abi/lookup_map.hpp"
#include "pelk/abi/typename.hpp"
#include "pelk/bytes.hpp"
#include "pelk/bytestream.hpp"
#include "pelk/json/value.hpp"
#include "pelk/result.hpp"
#include "pelk/types/name.hpp"

namespace pelk::abi {

// What building an ABI makes: its tables and its resolved type expressions.
struct ABIData;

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

  const TypedefMap& typedefs() const;
  const StructMap& structs() const;
  const ActionMap& actions() const;
  const TableMap& tables() const;
  const VariantMap& variants() const;
  const ActionResultMap& action_results() const;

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
  // What was built, for the building, the resolving and the coders
  // (abi_data.hpp); defined here so that none of them needs the others.
  friend const ABIData& data_of(const ABI& abi) { return *abi.data_; }

  explicit ABI(std::shared_ptr<const ABIData> data) : data_(std::move(data)) {}
  static Result<ABI, ABIError> build(ABIDefinition definition);

  // Shared and immutable, so copies are cheap and every pointer into it
  // (resolved forms, texts) stays valid while any copy lives.
  std::shared_ptr<const ABIData> data_;
};

}  // namespace pelk::abi
