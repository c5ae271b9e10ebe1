#pragma once
// Helpers of the encoder and decoder tests: small ABIs from JSON text, JSON
// values from text, coding to and from hex, and a maker of sample values
// for any resolved type.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "abi/resolved.hpp"
#include "pelk/abi/serializer.hpp"
#include "pelk/json/reader.hpp"
#include "pelk/json/value.hpp"
#include "pelk/json/writer.hpp"

namespace pelk::abi::test {

// A well-known development key pair and a signature, in their printed forms.
inline constexpr std::string_view kPrivateKey = "PVT_K1_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzMqUt3V";
inline constexpr std::string_view kPublicKey = "PUB_K1_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5BoDq63";
inline constexpr std::string_view kSignature =
    "SIG_K1_KkgmdJ4yic4MZZDvvV7MQEBR6iH5UfmDzrS9n7VrbCSLbPNAS5tjazrbocPwNcVSNWKWF5XfbNyHaiCHzhLMnZqQL6HZdk";

inline ABI build_abi(std::string_view members) {
  std::string text = R"({"version": "eosio::abi/1.1")";
  if (!members.empty()) {
    text += ", ";
    text += members;
  }
  text += "}";
  auto abi = ABI::from_str(text);
  if (!abi.ok()) {
    ADD_FAILURE() << full_error_message(abi.error());
    return ABI::from_str(R"({"version": "eosio::abi/1.1"})").value();
  }
  return std::move(abi).value();
}

inline json::Value json_of(std::string_view text) {
  auto value = json::parse(text);
  if (!value.ok()) {
    ADD_FAILURE() << "bad JSON in test: " << text;
    return {};
  }
  return std::move(value).value();
}

// The hex of the encoding, or the full message of its error.
inline std::string encode_hex(const ABI& abi, TypeName type, const json::Value& value) {
  Bytes out;
  auto done = abi.encode_variant_(true, out, type, value);
  if (!done.ok()) return full_error_message(done.error());
  return out.to_hex();
}

inline Bytes bytes_of(std::string_view hex) {
  auto bytes = Bytes::from_hex(hex);
  if (!bytes.ok()) {
    ADD_FAILURE() << "bad hex in test: " << hex;
    return {};
  }
  return std::move(bytes).value();
}

// The compact JSON of the decoded value, or the full message of its error.
inline std::string decode_text(const ABI& abi, TypeName type, std::string_view hex) {
  const Bytes bytes = bytes_of(hex);
  ByteStream stream(bytes.view());
  auto value = abi.decode_variant_(stream, type);
  if (!value.ok()) return full_error_message(value.error());
  return json::to_string(*value);
}

// Sample values of every built-in type, each in the form that decoding
// gives back, so that a round trip must reproduce it exactly.
inline std::vector<json::Value> builtin_samples(AntelopeType type) {
  using T = AntelopeType;
  switch (type) {
    case T::Bool: return {true, false};
    case T::Int8: return {-5, 127};
    case T::Int16: return {-300, 12};
    case T::Int32: return {-70000, 5};
    case T::Int64: return {std::int64_t{-5000000000}, 0};
    case T::Int128: return {"-170141183460469231731687303715884105728", "7"};
    case T::Uint8: return {255, 0};
    case T::Uint16: return {65535, 1};
    case T::Uint32: return {std::uint64_t{4294967295}, 9};
    case T::Uint64: return {std::uint64_t{18446744073709551615ULL}, 2};
    case T::Uint128: return {"340282366920938463463374607431768211455", "0"};
    case T::VarInt32: return {-7, 300};
    case T::VarUint32: return {300, 0};
    case T::Float32: return {1.5, -0.25};
    case T::Float64: return {-0.1, 250.5};
    case T::Float128: return {"00112233445566778899aabbccddeeff"};
    case T::Bytes: return {"00ff10", ""};
    case T::String: return {"hi \xe2\x9c\x93", ""};
    case T::TimePoint: return {"2024-01-02T03:04:05.678"};
    case T::TimePointSec: return {"2024-01-02T03:04:05.000"};
    case T::BlockTimestamp: return {"2024-01-02T03:04:05.500"};
    case T::Checksum160: return {std::string(40, 'a')};
    case T::Checksum256: return {"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"};
    case T::Checksum512: return {std::string(128, 'f')};
    case T::PublicKey: return {kPublicKey};
    case T::PrivateKey: return {kPrivateKey};
    case T::Signature: return {kSignature};
    case T::Name: return {"alice", "eosio.token"};
    case T::SymbolCode: return {"EOS"};
    case T::Symbol: return {"4,EOS", "0,A"};
    case T::Asset: return {"1.0000 EOS", "-0.5 X"};
    case T::ExtendedAsset: {
      json::Object object;
      object.push_back("quantity", "1.0000 EOS");
      object.push_back("contract", "eosio.token");
      return {object};
    }
  }
  return {};
}

// Makes a few sample values of a resolved type: arrays of 0 to 2 elements,
// optionals absent and present, each alternative of a variant, structs with
// all fields (and without their trailing extension fields). Types it cannot
// fill (unknown names, recursion past its bound) give no samples.
class SampleMaker {
 public:
  static constexpr std::size_t kMaxSamples = 4;
  static constexpr int kMaxDepth = 6;

  std::vector<json::Value> of(const ResolvedType& type, int depth = 0) const {
    if (depth > kMaxDepth) return {};
    using Kind = ResolvedType::Kind;
    switch (type.kind) {
      case Kind::Builtin: return builtin_samples(type.builtin);
      case Kind::BuiltinArray:
      case Kind::Array: return arrays(of(*type.element, depth + 1));
      case Kind::BuiltinOptional:
      case Kind::Optional: {
        std::vector<json::Value> out{json::Value()};
        const auto present = of(*type.element, depth + 1);
        if (!present.empty()) out.push_back(present[0]);
        return out;
      }
      case Kind::SizedArray: {
        if (!type.rtype.text().ends_with(']') || type.size > 8) return {};
        const auto elements = of(*type.element, depth + 1);
        if (elements.empty() && type.size > 0) return {};
        json::Array items;
        for (std::uint64_t i = 0; i < type.size; ++i) items.push_back(elements[i % elements.size()]);
        // One sample, the array: a braced array alone would be read by Clang
        // as a copy of the vector.
        return {json::Value(std::move(items))};
      }
      case Kind::Variant: {
        std::vector<json::Value> out;
        for (const ResolvedAlternative& alternative : type.variant->alternatives) {
          const auto values = of(*alternative.resolved, depth + 1);
          if (values.empty()) continue;
          out.push_back(json::Array{json::Value(alternative.type.text()), values[0]});
        }
        return out;
      }
      case Kind::Struct: return of_struct(*type.struct_, depth);
      case Kind::Unknown: return {};
    }
    return {};
  }

  std::vector<json::Value> of_struct(const ResolvedStruct& s, int depth) const {
    std::vector<const ResolvedField*> fields;
    std::vector<const ResolvedStruct*> levels;
    for (const ResolvedStruct* level = &s; level != nullptr; level = level->base) levels.push_back(level);
    std::reverse(levels.begin(), levels.end());
    for (const ResolvedStruct* level : levels) {
      for (const ResolvedField& field : level->fields) fields.push_back(&field);
    }
    std::vector<std::vector<json::Value>> values;
    std::size_t count = 1;
    for (const ResolvedField* field : fields) {
      values.push_back(of(*field->resolved, depth + 1));
      if (values.back().empty()) return {};
      count = std::max(count, values.back().size());
    }
    std::vector<json::Value> out;
    for (std::size_t j = 0; j < std::min(count, kMaxSamples - 1); ++j) {
      json::Object object;
      for (std::size_t f = 0; f < fields.size(); ++f) {
        object.push_back(std::string(fields[f]->name), values[f][j % values[f].size()]);
      }
      out.push_back(std::move(object));
    }
    // The same without the trailing extension fields.
    std::size_t kept = fields.size();
    while (kept > 0 && fields[kept - 1]->is_binary_extension()) --kept;
    if (kept < fields.size()) {
      json::Object object;
      for (std::size_t f = 0; f < kept; ++f) object.push_back(std::string(fields[f]->name), values[f][0]);
      out.push_back(std::move(object));
    }
    return out;
  }

 private:
  static std::vector<json::Value> arrays(const std::vector<json::Value>& elements) {
    std::vector<json::Value> out{json::Array{}};
    if (elements.empty()) return out;
    out.push_back(json::Array{elements[0]});
    out.push_back(json::Array{elements[0], elements[elements.size() > 1 ? 1 : 0]});
    return out;
  }
};

}  // namespace pelk::abi::test
