#include "pelk/abi/error.hpp"

#include "pelk/json/writer.hpp"
#include "pelk/text.hpp"

namespace pelk::abi {

std::string ABIError::message() const {
  switch (kind_) {
    case Kind::DeserializeError: return "cannot deserialize " + text_ + " from stream";
    case Kind::VersionError: return "unsupported ABI version: \"" + text_ + "\"";
    case Kind::IntegrityError: return "integrity error: " + text_;
    case Kind::EncodeError: return "encode error: " + text_;
    case Kind::DecodeError: return "decode error: " + text_;
    case Kind::JsonError: return "cannot deserialize ABIDefinition from JSON";
    case Kind::UnknownABIError: return "unknown ABI with name: '" + text_ + "'";
    case Kind::VariantConversionError: return "cannot convert variant to AntelopeValue: " + json::to_string(value_);
    case Kind::IncompatibleVariantTypes:
      return "cannot convert given variant " + json::to_string(value_) + " to Antelope type \"" + text_ + "\"";
  }
  return {};
}

std::string ABIError::debug_string() const {
  switch (kind_) {
    case Kind::DeserializeError:
      return "DeserializeError { what: " + debug_quote(text_) + ", source: " + quoted_cause(source_) + " }";
    case Kind::VersionError: return "VersionError { version: " + debug_quote(text_) + " }";
    case Kind::IntegrityError: return "IntegrityError { message: " + debug_quote(text_) + " }";
    case Kind::EncodeError: return "EncodeError { message: " + debug_quote(text_) + " }";
    case Kind::DecodeError: return "DecodeError { message: " + debug_quote(text_) + " }";
    case Kind::JsonError: return "JsonError { source: " + quoted_cause(source_) + " }";
    case Kind::UnknownABIError: return "UnknownABIError { name: " + debug_quote(text_) + " }";
    case Kind::VariantConversionError:
      return "VariantConversionError { v: " + json::to_debug_string(value_) + ", source: " + quoted_cause(source_) +
             " }";
    case Kind::IncompatibleVariantTypes:
      return "IncompatibleVariantTypes { typename: " + debug_quote(text_) + ", value: " +
             json::to_debug_string(value_) + " }";
  }
  return {};
}

}  // namespace pelk::abi
