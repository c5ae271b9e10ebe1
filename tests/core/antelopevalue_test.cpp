/*
 * Tests the value type that holds one Antelope primitive tagged by AntelopeType. It covers reading
 * a value from a JSON value, from text or from binary, and writing it back as JSON, text and
 * binary. The round-trip table is the core: each case must read from JSON, print the expected JSON
 * and hex, decode from that hex using every byte, and read back from its own JSON and text forms.
 * Further tables pin exact error messages and causes for each input form, and the stream position
 * left after a binary failure. Others check the diagnostic spans each conversion opens, including
 * that private-key text never reaches spans, messages or debug output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "capture_sink.hpp"
#include "pelk/json/writer.hpp"
#include "pelk/types/antelopevalue.hpp"

namespace pelk {
namespace {

using T = AntelopeType;

// Fixed key material shared by the tables: a private key as PVT_K1 text with its raw 32-byte hex,
// a public key in legacy and PUB_K1 text with its 33-byte hex, and a signature with its hex. Each
// binary form is these bytes after one leading type byte.
constexpr std::string_view kDevPvtK1 = "PVT_K1_2bfGi9rYsXQSXXTvJbDAPhHLQUojjaNLomdm3cEJ1XTzMqUt3V";
constexpr std::string_view kDevKeyHex = "d2653ff7cbb2d8ff129ac27ef5781ce68b2558c41a74af1f2ddca635cbeef07d";
constexpr std::string_view kDevPubLegacy = "EOS6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5GDW5CV";
constexpr std::string_view kDevPubK1 = "PUB_K1_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5BoDq63";
constexpr std::string_view kDevPubHex = "02c0ded2bc1f1305fb0faac5e6c03ee3a1924234985427b6167ca569d13df435cf";
constexpr std::string_view kSignature =
    "SIG_K1_KkgmdJ4yic4MZZDvvV7MQEBR6iH5UfmDzrS9n7VrbCSLbPNAS5tjazrbocPwNcVSNWKWF5XfbNyHaiCHzhLMnZqQL6HZdk";
constexpr std::string_view kSignatureHex =
    "2079d47e35e3e7a895d57d79433676596b83937d2262f20cf295d30ee26fd7e27b15f666fb6b7a6d70ed022d8ba4c62b45b1fcdab47da9"
    "21be5e22a6c3aa9ef000";

// Builds long hex literals, for example 32 bytes of ab from repeat("ab", 32).
std::string repeat(std::string_view part, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += part;
  return out;
}

// The value's binary form as lowercase hex, the form the tables list.
std::string bin_hex(const AntelopeValue& value) {
  Bytes out;
  value.to_bin(out);
  return out.to_hex();
}

std::string json_text(const AntelopeValue& value) { return json::to_string(value.to_variant()); }

// The value's compact JSON, or the error followed by its causes.
template <class E>
std::string outcome(const Result<AntelopeValue, E>& r) {
  return r.ok() ? json_text(*r) : full_error_message(r.error());
}

// Keeps members in the order given, so a test can put contract before quantity and check that the
// output reorders them.
json::Value object_of(std::initializer_list<std::pair<std::string, json::Value>> members) {
  json::Object object;
  for (const auto& [key, value] : members) object.push_back(key, value);
  return object;
}

// An extended asset object with quantity first, whose members may be of any JSON kind so that bad
// inputs can be built.
json::Value extended_asset_json(json::Value quantity, json::Value contract) {
  return object_of({{"quantity", std::move(quantity)}, {"contract", std::move(contract)}});
}

TEST(AntelopeType, TextNamesAreMatchedExactly) {
  // type_name and find_antelope_type must invert each other for every enum value from 0 to
  // kAntelopeTypeCount - 1.
  for (std::size_t i = 0; i < kAntelopeTypeCount; ++i) {
    const auto type = static_cast<AntelopeType>(i);
    SCOPED_TRACE(type_name(type));
    EXPECT_EQ(find_antelope_type(type_name(type)), type);
  }
  // BlockTimestamp's text name carries the _type suffix, and lookup without it fails, as the list
  // below shows.
  EXPECT_EQ(find_antelope_type("block_timestamp_type"), T::BlockTimestamp);
  // Lookup is exact: no case folding, no trimming of spaces, no ? or [] suffixes, and the empty
  // string matches nothing.
  for (std::string_view text : {"Bool", " bool", "bool ", "block_timestamp", "name?", "name[]", ""}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(find_antelope_type(text), std::nullopt);
    auto r = antelope_type_from_str(text);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(full_error_message(r.error()), "Matching variant not found");
  }
  // debug_name gives the enum spelling, not the Antelope text that type_name gives.
  EXPECT_EQ(debug_name(T::BlockTimestamp), "BlockTimestamp");
  EXPECT_EQ(debug_name(T::Uint8), "Uint8");
  EXPECT_EQ(debug_name(T::VarUint32), "VarUint32");
}

// Each type read from JSON, then written as JSON and binary, then read back
// from each of those forms.
TEST(AntelopeValue, RoundTripsThroughJsonTextAndBinary) {
  // input is the JSON given to from_variant, json is the expected compact output, and bin is the
  // expected binary as hex.
  struct Case {
    AntelopeType type;
    json::Value input;
    std::string json;
    std::string bin;
  };
  // The expected output lists quantity before contract.
  const std::string ea = "{\"quantity\":\"1.0000 EOS\",\"contract\":\"eosio.token\"}";
  // Integers are little-endian: "0x1234" is read as 4660 and written as 3412, and -2 as int16 is
  // feff. JSON strings may hold hex integers, so "0xff" as int8 is -1. 128-bit integers are
  // written as JSON strings and 64-bit ones as numbers. Bytes and strings carry a length prefix:
  // ABcd becomes 02abcd. A legacy public key is written in PUB_K1 form, and a time_point_sec gains
  // .000.
  const std::vector<Case> kCases = {
      {T::Bool, true, "true", "01"},
      {T::Bool, false, "false", "00"},
      {T::Int8, -128, "-128", "80"},
      {T::Int8, "0xff", "-1", "ff"},
      {T::Int16, -2, "-2", "feff"},
      {T::Int32, 305419896, "305419896", "78563412"},
      {T::Int64, std::numeric_limits<std::int64_t>::min(), "-9223372036854775808", "0000000000000080"},
      {T::Int128, "-170141183460469231731687303715884105728", "\"-170141183460469231731687303715884105728\"",
       repeat("00", 15) + "80"},
      {T::Int128, "-2", "\"-2\"", "fe" + repeat("ff", 15)},
      {T::Uint8, 255, "255", "ff"},
      {T::Uint16, "0x1234", "4660", "3412"},
      {T::Uint32, std::uint64_t{4294967295}, "4294967295", "ffffffff"},
      {T::Uint64, std::numeric_limits<std::uint64_t>::max(), "18446744073709551615", "ffffffffffffffff"},
      {T::Uint128, "340282366920938463463374607431768211455", "\"340282366920938463463374607431768211455\"",
       repeat("ff", 16)},
      {T::Uint128, 1, "\"1\"", "01" + repeat("00", 15)},
      {T::VarInt32, -64, "-64", "7f"},
      {T::VarUint32, 300, "300", "ac02"},
      {T::Float32, 0.5, "0.5", "0000003f"},
      {T::Float64, -1.5, "-1.5", "000000000000f8bf"},
      {T::Float128, "00112233445566778899AABBCCDDEEFF", "\"00112233445566778899aabbccddeeff\"",
       "00112233445566778899aabbccddeeff"},
      {T::Bytes, "ABcd", "\"abcd\"", "02abcd"},
      {T::Bytes, "", "\"\"", "00"},
      {T::String, "h\xc3\xa9llo", "\"h\xc3\xa9llo\"", "0668c3a96c6c6f"},
      {T::String, "", "\"\"", "00"},
      {T::TimePoint, "2024-01-02T03:04:05.123", "\"2024-01-02T03:04:05.123\"", "b8b34fc0ed0d0600"},
      {T::TimePointSec, "2024-01-02T03:04:05", "\"2024-01-02T03:04:05.000\"", "257d9365"},
      {T::BlockTimestamp, "2000-01-01T00:00:00.500", "\"2000-01-01T00:00:00.500\"", "01000000"},
      {T::Checksum160, repeat("0a", 20), "\"" + repeat("0a", 20) + "\"", repeat("0a", 20)},
      {T::Checksum256, repeat("AB", 32), "\"" + repeat("ab", 32) + "\"", repeat("ab", 32)},
      {T::Checksum512, repeat("01", 64), "\"" + repeat("01", 64) + "\"", repeat("01", 64)},
      {T::PublicKey, kDevPubLegacy, "\"" + std::string(kDevPubK1) + "\"", "00" + std::string(kDevPubHex)},
      {T::PrivateKey, kDevPvtK1, "\"" + std::string(kDevPvtK1) + "\"", "00" + std::string(kDevKeyHex)},
      {T::Signature, kSignature, "\"" + std::string(kSignature) + "\"", "00" + std::string(kSignatureHex)},
      {T::Name, "eosio.token", "\"eosio.token\"", "00a6823403ea3055"},
      {T::Name, "", "\"\"", "0000000000000000"},
      {T::SymbolCode, "EOS", "\"EOS\"", "454f530000000000"},
      {T::Symbol, "4,EOS", "\"4,EOS\"", "04454f5300000000"},
      {T::Asset, "1.0000 EOS", "\"1.0000 EOS\"", "102700000000000004454f5300000000"},
      {T::ExtendedAsset, extended_asset_json("1.0000 EOS", "eosio.token"), ea,
       "102700000000000004454f530000000000a6823403ea3055"},
  };
  // For each case the value is written, decoded back, and read again from its JSON and its text.
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(type_name(c.type)) + " " + c.json);
    auto read = AntelopeValue::from_variant(c.type, c.input);
    ASSERT_TRUE(read.ok()) << full_error_message(read.error());
    const AntelopeValue& value = *read;
    EXPECT_EQ(value.type(), c.type);
    EXPECT_EQ(json_text(value), c.json);
    EXPECT_EQ(bin_hex(value), c.bin);

    const Bytes bin = *Bytes::from_hex(c.bin);
    ByteStream in(bin.view());
    auto decoded = AntelopeValue::from_bin(c.type, in);
    ASSERT_TRUE(decoded.ok()) << full_error_message(decoded.error());
    EXPECT_EQ(*decoded, value);
    // Nothing may be left in the stream, so decoding reads exactly the bytes that encoding wrote.
    EXPECT_EQ(in.remaining(), 0u);
    // The value handed over (byte data gives up its bytes) has the same form.
    EXPECT_EQ(json::to_string(std::move(*decoded).to_variant()), c.json);

    // Every listed case must accept its own JSON output as input again.
    auto again = AntelopeValue::from_variant(c.type, value.to_variant());
    ASSERT_TRUE(again.ok()) << full_error_message(again.error());
    EXPECT_EQ(*again, value);

    // The text form: the JSON string's text, or the JSON text of the other
    // kinds (an extended asset's is a JSON document). float128 has none.
    if (c.type == T::Float128) continue;
    const json::Value out = value.to_variant();
    // String outputs give their raw text. Numbers, bools and the extended asset's object use the
    // expected JSON text instead.
    const std::string text = out.is_string() ? std::string(*out.as_string()) : c.json;
    auto from_text = AntelopeValue::from_str(c.type, text);
    ASSERT_TRUE(from_text.ok()) << full_error_message(from_text.error());
    EXPECT_EQ(*from_text, value);
  }
}

TEST(AntelopeValue, FloatsWidenAndNonFiniteValuesBecomeNull) {
  // Float32 values are written as doubles, so 0.1 read as a float prints as 0.10000000149011612.
  // 1e39 is beyond the float range and becomes infinite, and infinite values print as null, as do
  // -inf and 1e400 for double.
  EXPECT_EQ(outcome(AntelopeValue::from_str(T::Float32, "0.1")), "0.10000000149011612");
  EXPECT_EQ(outcome(AntelopeValue::from_str(T::Float32, "1e39")), "null");
  EXPECT_EQ(outcome(AntelopeValue::from_str(T::Float64, "-inf")), "null");
  EXPECT_EQ(outcome(AntelopeValue::from_str(T::Float64, "1e400")), "null");

  // A NaN read from binary stays NaN in the value but is written as null.
  const Bytes nan = *Bytes::from_hex("000000000000f87f");
  ByteStream in(nan.view());
  auto value = AntelopeValue::from_bin(T::Float64, in);
  ASSERT_TRUE(value.ok());
  EXPECT_TRUE(std::isnan(*value->get_if<T::Float64>()));
  EXPECT_EQ(json_text(*value), "null");
}

TEST(AntelopeValue, VarIntsAreZigzagAndLeb128) {
  struct Case {
    AntelopeType type;
    json::Value value;
    std::string_view bin;
  };
  // Zigzag maps n >= 0 to 2n and n < 0 to -2n-1, so -1 gives 1, 1 gives 2, -64 gives 127 (7f), and
  // 64 gives 128, which needs two LEB128 bytes, 80 01. 300 is ac02: its low seven bits are 0x2c,
  // plus the continuation bit that gives ac, and the rest is 2. The int32 extremes map to
  // 4294967294 and 4294967295, each taking five bytes.
  const Case kCases[] = {
      {T::VarInt32, 0, "00"},
      {T::VarInt32, -1, "01"},
      {T::VarInt32, 1, "02"},
      {T::VarInt32, -64, "7f"},
      {T::VarInt32, 64, "8001"},
      {T::VarInt32, 2147483647, "feffffff0f"},
      {T::VarInt32, -2147483648, "ffffffff0f"},
      {T::VarUint32, 127, "7f"},
      {T::VarUint32, 128, "8001"},
      {T::VarUint32, 300, "ac02"},
      {T::VarUint32, std::uint64_t{4294967295}, "ffffffff0f"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bin);
    auto value = AntelopeValue::from_variant(c.type, c.value);
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(bin_hex(*value), c.bin);
    const Bytes bin = *Bytes::from_hex(c.bin);
    ByteStream in(bin.view());
    EXPECT_EQ(AntelopeValue::from_bin(c.type, in).value(), *value);
    EXPECT_EQ(in.remaining(), 0u);
  }
}

TEST(AntelopeValue, TextErrors) {
  struct Case {
    AntelopeType type;
    std::string text;
    std::string_view message;
  };
  constexpr std::string_view kBool = "invalid bool: provided string was not `true` or `false`";
  // Text is read strictly. A bool must be exactly true or false, and integers are decimal only, so
  // "0xff" fails here though a JSON string accepts it. Uint8 refuses a sign, float128 has no text
  // form at all, and time_point_sec refuses the last second of 1969 as out of range.
  const Case kCases[] = {
      {T::Bool, "True", kBool},
      {T::Bool, "1", kBool},
      {T::Bool, " true", kBool},
      {T::Bool, "", kBool},
      {T::Int8, "128", "invalid conversion: invalid integer: 128 - target type: i8: number too large to fit in target type"},
      {T::Int8, "0xff", "invalid conversion: invalid integer: 0xff - target type: i8: invalid digit found in string"},
      {T::Int128, "", "invalid conversion: invalid integer:  - target type: i128: cannot parse integer from empty string"},
      {T::Uint8, "-1", "invalid conversion: invalid integer: -1 - target type: u8: invalid digit found in string"},
      {T::VarInt32, "-2147483649",
       "invalid conversion: invalid integer: -2147483649 - target type: i32: number too small to fit in target type"},
      {T::VarUint32, "4294967296",
       "invalid conversion: invalid integer: 4294967296 - target type: u32: number too large to fit in target type"},
      {T::Float32, "1.5x", "invalid conversion: invalid float: 1.5x: invalid float literal"},
      {T::Float64, "", "invalid conversion: invalid float: : cannot parse float from empty string"},
      {T::Float128, "00112233445566778899aabbccddeeff",
       "invalid conversion: cannot convert given variant \"00112233445566778899aabbccddeeff\" to type \"f128\""},
      {T::Bytes, "abc", "invalid hex representation: Odd number of digits"},
      {T::Bytes, "0g", "invalid hex representation: Invalid character 'g' at position 1"},
      {T::TimePoint, "2024-01-02", "cannot parse date/time: premature end of input"},
      {T::TimePointSec, "1969-12-31T23:59:59", "cannot parse date/time: input is out of range"},
      {T::Checksum256, "abcd", "invalid hex representation: Invalid string length"},
      {T::Checksum160, repeat("zz", 20), "invalid hex representation: Invalid character 'z' at position 0"},
      {T::PublicKey, "PUB_K1_0abc",
       "invalid crypto data: error while decoding base58 data: provided string contained invalid character '0' at "
       "byte 0"},
      {T::Signature, "SIG_K1_",
       "invalid crypto data: not crypto data: Invalid length for decoded base58 crypto data, needs to be at least 5, "
       "is 0"},
      {T::Name, "abcdefghijklmn", "invalid name: Name is longer than 13 characters: \"abcdefghijklmn\""},
      {T::Name, "Eosio", "invalid name: Name not properly normalized (given name: \"Eosio\", normalized: \".osio\")"},
      {T::SymbolCode, "eos", "invalid symbol: invalid char 'e' in symbol \"eos\""},
      {T::Symbol, "EOS", "invalid symbol: missing comma in symbol"},
      {T::Asset, "1.0EOS", "invalid asset: asset amount and symbol should be separated with space"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(type_name(c.type)) + " " + c.text);
    auto r = AntelopeValue::from_str(c.type, c.text);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(full_error_message(r.error()), c.message);
  }
}

TEST(AntelopeValue, JsonErrors) {
  struct Case {
    AntelopeType type;
    json::Value value;
    std::string_view message;
  };
  const json::Value object = object_of({{"a", 1}});
  // The message quotes the JSON value in compact form with its escapes, as "a\"b\\" shows. A
  // number out of range fails a range conversion, as 40000 for int16 does, while the string "128"
  // for int8 fails integer parsing. Float128 takes only a hex string of 32 digits, so "00" fails
  // on length. Block timestamps refuse any time before 2000.
  const Case kCases[] = {
      // A JSON value of the wrong kind names the Antelope type, except for
      // integers and floats, whose conversion names its own target.
      {T::Bool, "true", "cannot convert given variant \"true\" to Antelope type \"bool\""},
      {T::Bool, 1, "cannot convert given variant 1 to Antelope type \"bool\""},
      {T::Bool, "a\"b\\", "cannot convert given variant \"a\\\"b\\\\\" to Antelope type \"bool\""},
      {T::Uint8, true, "invalid conversion: cannot convert given variant true to type \"u8\""},
      {T::Int8, 1.5, "invalid conversion: cannot convert given variant 1.5 to type \"i8\""},
      {T::VarInt32, nullptr, "invalid conversion: cannot convert given variant null to type \"i32\""},
      {T::Float64, object, "invalid conversion: cannot convert given variant {\"a\":1} to type \"f64\""},
      {T::Float128, 1.5, "invalid conversion: cannot convert given variant 1.5 to type \"f128\""},
      {T::Bytes, 5, "cannot convert given variant 5 to Antelope type \"bytes\""},
      {T::String, 5, "cannot convert given variant 5 to Antelope type \"string\""},
      {T::TimePoint, 1704164645, "cannot convert given variant 1704164645 to Antelope type \"time_point\""},
      {T::TimePointSec, object, "cannot convert given variant {\"a\":1} to Antelope type \"time_point_sec\""},
      {T::BlockTimestamp, nullptr, "cannot convert given variant null to Antelope type \"block_timestamp_type\""},
      {T::Checksum160, json::Array{"a"}, "cannot convert given variant [\"a\"] to Antelope type \"checksum160\""},
      {T::PublicKey, 5, "cannot convert given variant 5 to Antelope type \"public_key\""},
      {T::PrivateKey, 5, "cannot convert given variant 5 to Antelope type \"private_key\""},
      {T::Signature, false, "cannot convert given variant false to Antelope type \"signature\""},
      {T::Name, 5, "cannot convert given variant 5 to Antelope type \"name\""},
      {T::SymbolCode, 5, "cannot convert given variant 5 to Antelope type \"symbol_code\""},
      {T::Symbol, 5, "cannot convert given variant 5 to Antelope type \"symbol\""},
      {T::Asset, 5, "cannot convert given variant 5 to Antelope type \"asset\""},
      {T::ExtendedAsset, "1.0000 EOS", "cannot convert given variant \"1.0000 EOS\" to Antelope type \"extended_asset\""},
      // Values of the right kind that their reader refuses.
      {T::Int8, "128", "invalid conversion: invalid integer: 128 - target type: i8: number too large to fit in target type"},
      {T::Int16, 40000,
       "invalid conversion: integer out of range: cannot fit 40000 in a `i16`: out of range integral type conversion "
       "attempted"},
      {T::Float32, "x", "invalid conversion: invalid float: x: invalid float literal"},
      {T::Float128, "00", "invalid conversion: invalid hex representation: Invalid string length"},
      {T::Bytes, "abc", "invalid hex representation: Odd number of digits"},
      {T::Bytes, "0g", "invalid hex representation: Invalid character 'g' at position 1"},
      {T::TimePoint, "2024-01-02", "cannot parse date/time: premature end of input"},
      {T::TimePointSec, "1969-12-31T23:59:59.999", "cannot parse date/time: input is out of range"},
      {T::BlockTimestamp, "1999-12-31T23:59:59.999", "cannot parse date/time: input is out of range"},
      {T::Checksum512, "ab", "invalid hex representation: Invalid string length"},
      {T::Name, "abcdefghijklmn", "invalid name: Name is longer than 13 characters: \"abcdefghijklmn\""},
      {T::Symbol, "EOS", "invalid symbol: missing comma in symbol"},
      {T::Asset, "1.0 eos", "invalid asset: could not parse symbol from asset string: invalid char 'e' in symbol \"eos\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(type_name(c.type)) + " " + std::string(c.message));
    auto r = AntelopeValue::from_variant(c.type, c.value);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(full_error_message(r.error()), c.message);
  }
}

TEST(AntelopeValue, ErrorsCarryWhatTheyQuote) {
  // A wrong-kind error keeps the Antelope type name and a copy of the rejected JSON value, and has
  // no cause.
  auto wrong_kind = AntelopeValue::from_variant(T::TimePointSec, true);
  ASSERT_FALSE(wrong_kind.ok());
  EXPECT_EQ(wrong_kind.error().kind(), InvalidValue::Kind::IncompatibleVariantTypes);
  EXPECT_EQ(wrong_kind.error().type_name(), "time_point_sec");
  ASSERT_NE(wrong_kind.error().value(), nullptr);
  EXPECT_EQ(*wrong_kind.error().value(), json::Value(true));
  EXPECT_EQ(wrong_kind.error().cause(), nullptr);

  auto asset = AntelopeValue::from_str(T::Asset, "1.0 eos");
  ASSERT_FALSE(asset.ok());
  EXPECT_EQ(asset.error().kind(), InvalidValue::Kind::Asset);
  // An asset error keeps the text it could not parse as its repr.
  EXPECT_EQ(asset.error().repr(), "1.0 eos");
}

TEST(AntelopeValue, DebugFormNamesTheVariantAndItsFields) {
  // Each result is built while the table is set up; the loop only checks that it failed and
  // compares its debug text. In that text, bytes that are not valid UTF-8 in the quoted input show
  // as \x escapes.
  struct Case {
    Result<AntelopeValue, InvalidValue> result;
    std::string_view debug;
  };
  const Case kCases[] = {
      {AntelopeValue::from_variant(T::Name, 5), "IncompatibleVariantTypes { typename: \"name\", value: Number(5) }"},
      {AntelopeValue::from_str(T::Bool, "yes"), "Bool { source: ParseBoolError }"},
      {AntelopeValue::from_str(T::Uint8, "12x"),
       "Conversion { source: Int { repr: \"12x\", target: \"u8\", source: ParseIntError { kind: InvalidDigit } } }"},
      {AntelopeValue::from_str(T::Asset, "1 eos"),
       "Asset { repr: \"1 eos\", source: \"could not parse symbol from asset string\" }"},
      {AntelopeValue::from_str(T::PrivateKey, "PVT_R2_abc"),
       "CryptoData { source: NotCryptoData { message: \"PVT_R2_abc\" } }"},
      // Text that was never checked as UTF-8 ends in the first byte of a
      // four-byte sequence.
      {AntelopeValue::from_str(T::Int32, std::string(20, '1') + "\xf4"),
       "Conversion { source: Int { repr: \"11111111111111111111\\xf4\", target: \"i32\", "
       "source: ParseIntError { kind: PosOverflow } } }"},
      {AntelopeValue::from_str(T::Asset, "1 \xe2\x82"),
       "Asset { repr: \"1 \\xe2\\x82\", source: \"could not parse symbol from asset string\" }"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.debug);
    ASSERT_FALSE(c.result.ok());
    EXPECT_EQ(c.result.error().debug_string(), c.debug);
  }
}

TEST(AntelopeValue, ExtendedAssetFromJsonObjects) {
  const json::Value quantity_number = extended_asset_json(5, "eosio.token");
  const json::Value contract_number = extended_asset_json("1.0000 EOS", 7);
  struct Case {
    json::Value value;
    std::string message;
  };
  // Members are found by name, in any order, and extra members are ignored. A non-string quantity
  // fails as a &str conversion, but a non-string contract fails the whole object as
  // extended_asset. The quantity is parsed before the contract is looked at, so a bad quantity
  // with contract 7 gives the asset error.
  const Case kCases[] = {
      {object_of({{"contract", "eosio.token"}, {"memo", 1}, {"quantity", "1.0000 EOS"}}),
       "{\"quantity\":\"1.0000 EOS\",\"contract\":\"eosio.token\"}"},
      {quantity_number, "invalid conversion: cannot convert given variant 5 to type \"&str\""},
      {contract_number,
       "cannot convert given variant {\"quantity\":\"1.0000 EOS\",\"contract\":7} to Antelope type \"extended_asset\""},
      {extended_asset_json("1.0000 eos", 7),
       "invalid asset: could not parse symbol from asset string: invalid char 'e' in symbol \"eos\""},
      {extended_asset_json("1.0000 EOS", "EOSIO"),
       "invalid name: Name not properly normalized (given name: \"EOSIO\", normalized: \"\")"},
      // A missing member reads as null.
      {object_of({{"contract", "eosio.token"}}),
       "invalid conversion: cannot convert given variant null to type \"&str\""},
      {object_of({{"quantity", "1.0000 EOS"}}),
       "cannot convert given variant {\"quantity\":\"1.0000 EOS\"} to Antelope type \"extended_asset\""},
      {json::Array{}, "cannot convert given variant [] to Antelope type \"extended_asset\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(outcome(AntelopeValue::from_variant(T::ExtendedAsset, c.value)), c.message);
  }
  // The error keeps the quantity text it failed on as its repr.
  auto bad_quantity = AntelopeValue::from_variant(T::ExtendedAsset, extended_asset_json("1.0000 eos", "eosio"));
  ASSERT_FALSE(bad_quantity.ok());
  EXPECT_EQ(bad_quantity.error().repr(), "1.0000 eos");
}

TEST(AntelopeValue, ExtendedAssetFromTextIsOneJsonDocument) {
  struct Case {
    std::string_view text;
    std::string_view outcome;
  };
  // The whole text must be one JSON document, with spaces allowed around tokens. "1.0000 EOS"
  // reads the number 1.0000 and then fails at column 8, the E. Empty text fails at column 0.
  const Case kCases[] = {
      {"{\"quantity\":\"1.0000 EOS\",\"contract\":\"eosio.token\"}",
       "{\"quantity\":\"1.0000 EOS\",\"contract\":\"eosio.token\"}"},
      {" { \"contract\" : \"eosio\", \"quantity\" : \"-0.5 X\" } ", "{\"quantity\":\"-0.5 X\",\"contract\":\"eosio\"}"},
      {"1.0000 EOS", "cannot parse JSON string: trailing characters at line 1 column 8"},
      {"", "cannot parse JSON string: EOF while parsing a value at line 1 column 0"},
      {"{\"quantity\":\"1.0000 EOS\",\"contract\":\"eosio.token\"} x",
       "cannot parse JSON string: trailing characters at line 1 column 52"},
      // A JSON document of the wrong shape fails as from_variant does.
      {"\"1.0000 EOS\"", "cannot convert given variant \"1.0000 EOS\" to Antelope type \"extended_asset\""},
      {"{\"quantity\":5,\"contract\":\"eosio\"}", "invalid conversion: cannot convert given variant 5 to type \"&str\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(AntelopeValue::from_str(T::ExtendedAsset, c.text)), c.outcome);
  }
  auto r = AntelopeValue::from_str(T::ExtendedAsset, "{\"quantity\":\"1.0000 EOS\",\"contract\":\"eosio.token\"}");
  ASSERT_TRUE(r.ok());
  // 48 hex digits are 24 bytes: the asset's 16 bytes (amount, then symbol) followed by the
  // contract's 8-byte name.
  EXPECT_EQ(bin_hex(*r).size(), 48u);
}

TEST(AntelopeValue, BinaryErrorsKeepWhatWasRead) {
  struct Case {
    AntelopeType type;
    std::string bin;
    std::string_view message;
    std::size_t consumed;
  };
  const std::string asset = "102700000000000004454f5300000000";
  // consumed is the stream position after the failure. Fixed-size reads that come up short consume
  // nothing, as with 15 of 16 int128 bytes. Length-prefixed and tagged reads keep their prefix
  // byte consumed. A bool byte of 02 is consumed before it is refused. The asset amount
  // 0x4000000000000000 is 2^62, one past the stated maximum. The extended asset keeps its 16 asset
  // bytes and then lacks 4 contract bytes.
  const Case kCases[] = {
      {T::Bool, "02", "cannot parse bool from stream", 1},
      {T::Bool, "", "stream error: stream ended, tried to read 1 byte(s) but only 0 available", 0},
      {T::Int128, repeat("00", 15), "stream error: stream ended, tried to read 16 byte(s) but only 15 available", 0},
      {T::Float32, "0000", "stream error: stream ended, tried to read 4 byte(s) but only 2 available", 0},
      {T::VarUint32, "ffffffff8f", "stream error: varint too long to fit in u32", 5},
      {T::VarInt32, "80", "stream error: stream ended, tried to read 1 byte(s) but only 0 available", 1},
      {T::Bytes, "05aa", "stream error: stream ended, tried to read 5 byte(s) but only 1 available", 1},
      {T::String, "01ff", "cannot decode bytes as utf-8: invalid utf-8 sequence of 1 bytes from index 0", 2},
      {T::String, "02e282", "cannot decode bytes as utf-8: incomplete utf-8 byte sequence from index 0", 3},
      {T::Checksum512, repeat("00", 63), "stream error: stream ended, tried to read 64 byte(s) but only 63 available", 0},
      {T::PublicKey, "03" + repeat("00", 33), "invalid crypto data: invalid key type index: 3", 1},
      {T::PrivateKey, "00" + repeat("00", 31),
       "stream error: stream ended, tried to read 32 byte(s) but only 31 available", 1},
      {T::Symbol, "1300000000000000", "invalid symbol: invalid u64 representation: 19 cannot be turned into a valid symbol",
       8},
      {T::Asset, "0000000000000040" "04454f5300000000", "invalid asset: amount out of range, max is 2^62-1", 16},
      {T::ExtendedAsset, asset + "00a68234", "stream error: stream ended, tried to read 8 byte(s) but only 4 available",
       16},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(type_name(c.type)) + " " + c.bin);
    const Bytes bin = *Bytes::from_hex(c.bin);
    ByteStream in(bin.view());
    auto r = AntelopeValue::from_bin(c.type, in);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(full_error_message(r.error()), c.message);
    EXPECT_EQ(in.position(), c.consumed);
  }
}

TEST(AntelopeValue, BinaryAcceptsAnyBitsWhereNothingIsChecked) {
  struct Case {
    AntelopeType type;
    std::string bin;
  };
  // Binary reading skips the checks that text reading makes: a name with every bit set, a
  // symbol-code pattern, time points at both int64 extremes, a public key with type byte 2 and a
  // signature with type byte 1 over zero bytes.
  const Case kCases[] = {
      {T::Name, "ffffffffffffffff"},
      {T::SymbolCode, "6100000000000000"},
      {T::TimePoint, "ffffffffffffff7f"},
      {T::TimePoint, "0000000000000080"},
      {T::PublicKey, "02" + repeat("00", 33)},
      {T::Signature, "01" + repeat("00", 65)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bin);
    const Bytes bin = *Bytes::from_hex(c.bin);
    ByteStream in(bin.view());
    auto value = AntelopeValue::from_bin(c.type, in);
    ASSERT_TRUE(value.ok()) << full_error_message(value.error());
    // Each such value still writes some JSON string and re-encodes to the identical bytes.
    EXPECT_TRUE(value->to_variant().is_string());
    EXPECT_EQ(bin_hex(*value), c.bin);
  }
}

TEST(AntelopeValue, CopiesOwnTheirPayloads) {
  AntelopeValue a = *AntelopeValue::from_str(T::Checksum256, repeat("11", 32));
  // A copy is independent: assigning a new checksum to b leaves a unchanged.
  AntelopeValue b = a;
  EXPECT_EQ(a, b);
  b = *AntelopeValue::from_str(T::Checksum256, repeat("22", 32));
  EXPECT_NE(a, b);
  EXPECT_EQ(json_text(a), "\"" + repeat("11", 32) + "\"");
  // Equality also compares the type, so the same repeated byte as checksum160 differs from the
  // checksum256.
  EXPECT_NE(a, *AntelopeValue::from_str(T::Checksum160, repeat("11", 20)));

  // make builds a value with exactly the given tag: get_if of any other tag returns null, and
  // VarUint32 7 differs from Uint32 7.
  const AntelopeValue made = AntelopeValue::make<T::VarUint32>(7);
  EXPECT_EQ(made.type(), T::VarUint32);
  EXPECT_EQ(made.get_if<T::Uint32>(), nullptr);
  ASSERT_NE(made.get_if<T::VarUint32>(), nullptr);
  EXPECT_EQ(*made.get_if<T::VarUint32>(), 7u);
  EXPECT_NE(made, AntelopeValue::make<T::Uint32>(7));
}

TEST(AntelopeValueDiagnostics, EachConversionRunsInAnInfoSpan) {
  // The sink records the spans opened while it lives, with target, name and fields, and the names
  // of spans as they close.
  test::CaptureSink sink;
  ASSERT_TRUE(AntelopeValue::from_variant(T::Name, "eosio").ok());
  // A name given as a JSON string opens from_variant, which opens a nested from_str; the inner
  // span closes first. Field v is the debug form of the JSON value, and repr is the raw text.
  ASSERT_EQ(sink.spans.size(), 2u);
  EXPECT_EQ(sink.spans[0].target, "pelk::types::antelopevalue");
  EXPECT_EQ(sink.spans[0].name, "from_variant");
  EXPECT_EQ(sink.spans[0].fields, (std::map<std::string, std::string>{{"typename", "Name"}, {"v", "String(\"eosio\")"}}));
  EXPECT_EQ(sink.spans[1].name, "from_str");
  EXPECT_EQ(sink.spans[1].fields, (std::map<std::string, std::string>{{"typename", "Name"}, {"repr", "eosio"}}));
  EXPECT_EQ(sink.exited, (std::vector<std::string>{"from_str", "from_variant"}));

  // Hex and time strings are read inside the one span.
  sink.spans.clear();
  ASSERT_TRUE(AntelopeValue::from_variant(T::BlockTimestamp, "2000-01-01T00:00:00.500").ok());
  ASSERT_EQ(sink.spans.size(), 1u);
  EXPECT_EQ(sink.spans[0].fields.at("typename"), "BlockTimestamp");

  // The extended asset's text is read as JSON, then as a JSON-like value.
  sink.spans.clear();
  sink.exited.clear();
  ASSERT_TRUE(AntelopeValue::from_str(T::ExtendedAsset, "{\"quantity\":\"1 X\",\"contract\":\"a\"}").ok());
  ASSERT_EQ(sink.spans.size(), 2u);
  EXPECT_EQ(sink.spans[0].name, "from_str");
  EXPECT_EQ(sink.spans[0].fields.at("repr"), "{\"quantity\":\"1 X\",\"contract\":\"a\"}");
  EXPECT_EQ(sink.spans[1].name, "from_variant");
  EXPECT_EQ(sink.spans[1].fields.at("v"), "Object {\"quantity\": String(\"1 X\"), \"contract\": String(\"a\")}");
  EXPECT_EQ(sink.exited, (std::vector<std::string>{"from_variant", "from_str"}));

  // A binary read opens one from_bin span whose only field is the type name.
  sink.spans.clear();
  const Bytes bin = *Bytes::from_hex("01");
  ByteStream in(bin.view());
  ASSERT_TRUE(AntelopeValue::from_bin(T::Bool, in).ok());
  ASSERT_EQ(sink.spans.size(), 1u);
  EXPECT_EQ(sink.spans[0].name, "from_bin");
  EXPECT_EQ(sink.spans[0].fields, (std::map<std::string, std::string>{{"typename", "Bool"}}));
}

TEST(AntelopeValueDiagnostics, SpansAreInfoLevel) {
  // A sink set to the Warn level records nothing, since these spans are at the Info level.
  test::CaptureSink sink(diag::Level::Warn);
  ASSERT_TRUE(AntelopeValue::from_variant(T::Name, "eosio").ok());
  EXPECT_TRUE(sink.spans.empty());
}

TEST(AntelopeValueDiagnostics, PrivateKeysNeverShow) {
  const std::string key_text(kDevPvtK1);
  const std::string key_base58 = key_text.substr(7);
  const std::string key_hex(kDevKeyHex);
  test::CaptureSink sink;

  // Both span fields that would hold the key text show <redacted>, while the type name still
  // shows.
  ASSERT_TRUE(AntelopeValue::from_variant(T::PrivateKey, key_text).ok());
  ASSERT_EQ(sink.spans.size(), 2u);
  EXPECT_EQ(sink.spans[0].fields.at("v"), "<redacted>");
  EXPECT_EQ(sink.spans[1].fields.at("repr"), "<redacted>");
  EXPECT_EQ(sink.spans[1].fields.at("typename"), "PrivateKey");

  // The binary read of the same key must not leak its hex into the captured text checked below.
  const Bytes bin = *Bytes::from_hex("00" + key_hex);
  ByteStream in(bin.view());
  ASSERT_TRUE(AntelopeValue::from_bin(T::PrivateKey, in).ok());

  // A key text with a changed character fails its checksum; neither the
  // message nor the debug form shows it.
  std::string corrupted = key_text;
  // Changing the last character breaks the key's checksum. The bare base58 text and the same text
  // after a 5 are tried as other failing forms.
  corrupted.back() = corrupted.back() == 'V' ? 'W' : 'V';
  for (const std::string& text : {corrupted, key_base58, std::string("5") + key_base58}) {
    SCOPED_TRACE(text);
    auto r = AntelopeValue::from_variant(T::PrivateKey, text);
    ASSERT_FALSE(r.ok());
    // Characters 7 to 26 lie past the PVT_K1_ prefix in the full text, and inside the base58 part
    // for the other two forms.
    EXPECT_EQ(full_error_message(r.error()).find(text.substr(7, 20)), std::string::npos);
    EXPECT_EQ(r.error().debug_string().find(text.substr(7, 20)), std::string::npos);
  }

  const std::string all = sink.all_text();
  EXPECT_FALSE(all.empty());
  // Neither the whole base58 or hex form nor a leading piece of either may appear anywhere in the
  // captured spans.
  for (const std::string& secret : {key_base58, key_base58.substr(0, 12), key_hex, key_hex.substr(0, 16)}) {
    EXPECT_EQ(all.find(secret), std::string::npos) << secret;
  }
}

// A private key given for another type: neither the spans nor the message
// quote it, whichever text holds it.
TEST(AntelopeValueDiagnostics, PrivateKeysGivenForOtherTypesNeverShow) {
  const std::string wif = "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3";
  // A 12-character piece of the PVT_K1 text taken from position 10, to search for in the outputs.
  const std::string key_part = std::string(kDevPvtK1).substr(10, 12);
  struct Case {
    T type;
    json::Value v;
    std::string message;
  };
  // Each type keeps its own message wording and replaces only the quoted text with <redacted>. A
  // key inside an array is redacted as an element of the quoted array.
  const Case cases[] = {
      {T::PublicKey, std::string(kDevPvtK1), "invalid crypto data: not crypto data: <redacted>"},
      {T::Signature, wif + "_", "invalid crypto data: not crypto data: <redacted>"},
      {T::Name, wif, "invalid name: Name is longer than 13 characters: \"<redacted>\""},
      {T::Symbol, "4," + wif, "invalid symbol: symbol name longer than 7 characters: \"<redacted>\""},
      {T::Uint64, wif, "invalid conversion: invalid integer: <redacted> - target type: u64: invalid digit found in string"},
      {T::Float64, wif, "invalid conversion: invalid float: <redacted>: invalid float literal"},
      {T::Asset, "1.0 " + wif,
       "invalid asset: could not parse symbol from asset string: symbol name longer than 7 characters: \"<redacted>\""},
      {T::Bool, json::Array{json::Value(wif)}, "cannot convert given variant [\"<redacted>\"] to Antelope type \"bool\""},
      {T::Int8, json::Array{json::Value(wif)}, "invalid conversion: cannot convert given variant [\"<redacted>\"] to type \"i8\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    test::CaptureSink sink;
    auto r = AntelopeValue::from_variant(c.type, c.v);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(full_error_message(r.error()), c.message);
    ASSERT_FALSE(sink.spans.empty());
    // The key pieces must be absent from both the error's debug form and every captured span.
    for (const std::string& shown : {r.error().debug_string(), sink.all_text()}) {
      EXPECT_EQ(shown.find(key_part), std::string::npos) << shown;
      EXPECT_EQ(shown.find(wif.substr(10, 12)), std::string::npos) << shown;
    }
  }
}

}  // namespace
}  // namespace pelk
