#pragma once
// What the encoder and the decoder share: their diagnostics target, the
// redaction of private keys in the values their events and messages show,
// and the resolved form of a struct definition handed in from outside.

#include <string>
#include <string_view>
#include <vector>

#include "limits.hpp"
#include "pelk/abi/serializer.hpp"
#include "pelk/json/value.hpp"
#include "resolved.hpp"

namespace pelk::abi::coder {

inline constexpr std::string_view kTarget = "pelk::abi::serializer";

// Whether a sized array is coded: only when its count ends the expression.
// The grammar also calls "int8[4]?" and "int8[4]x" sized arrays of int8, and
// coding them as such would silently drop what follows the count; both
// coders refuse them as unknown types.
inline bool is_codable_sized_array(const ResolvedType& type) { return type.rtype.text().ends_with(']'); }

// The value as events and error messages may show it: every part that the
// type places in a private key becomes the text "<redacted>", and so does
// any part that does not have the shape the type expects, when a private key
// could hide in it; then every other text that may hold a private key (one
// given where a public key or a plain string goes) as shown_value has it.
json::Value redacted(const ResolvedType& type, const json::Value& value);
json::Value redacted(const ResolvedStruct& s, const json::Value& value);

// The text "<redacted>" as a JSON-like value.
json::Value redacted_marker();

// The resolved form of a struct definition: the ABI's own when the
// definition is one of its structs, else one made here from the ABI's types.
class StructForm {
 public:
  StructForm(const ABI& abi, const Struct& s);
  StructForm(const StructForm&) = delete;
  StructForm& operator=(const StructForm&) = delete;

  const ResolvedStruct& get() const { return *form_; }

 private:
  ResolvedStruct local_;
  std::vector<ResolvedField> fields_;
  ResolvedScratch scratch_;
  const ResolvedStruct* form_ = nullptr;
};

}  // namespace pelk::abi::coder
