/*
 * Renders an ABIError in two forms, each chosen by a switch on kind(). message() builds a readable
 * sentence around text(), and debug_string() builds a field-by-field form that passes text()
 * through debug_quote and source() through quoted_cause. The two variant kinds also show the
 * stored value_ as JSON.
 */
#include "pelk/abi/error.hpp"

#include "pelk/json/writer.hpp"
#include "pelk/text.hpp"

namespace pelk::abi {

std::string ABIError::message() const {
  switch (kind()) {
    case Kind::DeserializeError: return "cannot deserialize " + text() + " from stream";
    case Kind::VersionError: return "unsupported ABI version: \"" + text() + "\"";
    case Kind::IntegrityError: return "integrity error: " + text();
    case Kind::EncodeError: return "encode error: " + text();
    case Kind::DecodeError: return "decode error: " + text();
    // text() is not used here, so this message has no detail; the cause appears only in
    // debug_string's source field.
    case Kind::JsonError: return "cannot deserialize ABIDefinition from JSON";
    case Kind::UnknownABIError: return "unknown ABI with name: '" + text() + "'";
    case Kind::VariantConversionError: return "cannot convert variant to AntelopeValue: " + json::to_string(value_);
    case Kind::IncompatibleVariantTypes:
      return "cannot convert given variant " + json::to_string(value_) + " to Antelope type \"" + text() + "\"";
  }
  // Reached only when kind() holds a value outside the listed enumerators, giving an empty
  // message.
  return {};
}

std::string ABIError::debug_string() const {
  switch (kind()) {
    case Kind::DeserializeError:
      return "DeserializeError { what: " + debug_quote(text()) + ", source: " + quoted_cause(source()) + " }";
    case Kind::VersionError: return "VersionError { version: " + debug_quote(text()) + " }";
    case Kind::IntegrityError: return "IntegrityError { message: " + debug_quote(text()) + " }";
    case Kind::EncodeError: return "EncodeError { message: " + debug_quote(text()) + " }";
    case Kind::DecodeError: return "DecodeError { message: " + debug_quote(text()) + " }";
    case Kind::JsonError: return "JsonError { source: " + quoted_cause(source()) + " }";
    case Kind::UnknownABIError: return "UnknownABIError { name: " + debug_quote(text()) + " }";
    case Kind::VariantConversionError:
      // Uses json::to_debug_string for value_, where message() uses json::to_string.
      return "VariantConversionError { v: " + json::to_debug_string(value_) + ", source: " + quoted_cause(source()) +
             " }";
    case Kind::IncompatibleVariantTypes:
      return "IncompatibleVariantTypes { typename: " + debug_quote(text()) + ", value: " +
             json::to_debug_string(value_) + " }";
  }
  // Same fallback as message(): a kind with no case gives an empty string.
  return {};
}

}  // namespace pelk::abi
