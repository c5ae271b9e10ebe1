/*
 * Checks decoding of binary data against ABI definitions. Most tests are tables: each case decodes
 * a hex string as a named type and compares the result with compact JSON or with the full chained
 * error message. Other tests cover the array-size limit of 1,000,000, the nesting bound of 64
 * levels, and the value budget tied to bytes read. They also cover the debug events emitted under
 * the `pelk::abi::serializer` target, redaction of private keys in those events, and
 * encode-then-decode round trips over built-in and small ABIs. Every ABI is built by `build_abi`
 * from a fragment of member JSON.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "abi_coder_support.hpp"
#include "capture_sink.hpp"
#include "pelk/abi/builtin.hpp"
#include "pelk/abi/registry.hpp"

namespace pelk::abi {
namespace {

using test::build_abi;
using test::bytes_of;
using test::decode_text;
using test::json_of;

// ABI members shared by several tests: an alias to uint64, an alias to an optional, structs with
// binary-extension (`$`) fields, the base chain s → d → dd, a struct repeating its base's field
// name, an empty struct, and variant `v`. A variant tag selects a type by its index in the list,
// so tag 0 is int8, 1 is string and 2 is s.
constexpr std::string_view kMembers = R"(
  "types": [
    {"new_type_name": "amount", "type": "uint64"},
    {"new_type_name": "opt", "type": "int8?"}
  ],
  "structs": [
    {"name": "ext", "fields": [{"name": "a", "type": "int8"}, {"name": "b", "type": "int8$"}]},
    {"name": "ext2", "fields": [{"name": "a", "type": "int8"}, {"name": "b", "type": "int8$"}, {"name": "c", "type": "int8$"}]},
    {"name": "extfirst", "fields": [{"name": "a", "type": "int8$"}, {"name": "b", "type": "int8"}]},
    {"name": "s", "fields": [{"name": "a", "type": "int8"}]},
    {"name": "d", "base": "s", "fields": [{"name": "b", "type": "uint16"}]},
    {"name": "dd", "base": "d", "fields": [{"name": "c", "type": "bool"}]},
    {"name": "dup", "base": "s", "fields": [{"name": "b", "type": "int8"}, {"name": "a", "type": "uint16"}]},
    {"name": "empty", "fields": []},
    {"name": "tail", "fields": [{"name": "a", "type": "int8"}, {"name": "e", "type": "empty"}]},
    {"name": "pay", "fields": [{"name": "amt", "type": "amount"}]}
  ],
  "variants": [{"name": "v", "types": ["int8", "string", "s"]}]
)";

struct Case {
  std::string_view type;
  std::string_view hex;
  std::string expected;  // compact JSON, or the full error message
};

// Decodes each case and compares the text; `SCOPED_TRACE` labels any failure with the type and hex
// input, so one table can hold many cases.
void check_cases(const ABI& abi, std::span<const Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " <- " + std::string(c.hex));
    EXPECT_EQ(decode_text(abi, c.type, c.hex), c.expected);
  }
}

// The innermost error for a one-byte read on exhausted input; the expected messages put context
// prefixes, each ending in ": ", in front of it.
constexpr std::string_view kStreamEnded = "stream error: stream ended, tried to read 1 byte(s) but only 0 available";

TEST(ABIDecoder, BuiltInsArraysAndOptionals) {
  const std::string ended(kStreamEnded);
  // Each layer of the decoder adds its own prefix, so the same stream error is expected under
  // different contexts.
  const std::string item_count_ended = "cannot deserialize item_count (as varuint32) from stream: " + ended;
  const std::string item_ended = "cannot deserialize array item from stream: " + ended;
  const std::string flag_ended = "cannot deserialize optional discriminant from stream: " + ended;
  // Integers are little-endian, so "0201" as uint16 is 0x0102 = 258. Arrays start with a varuint32
  // count: "0201ff" is two int8 items, 1 and -1. An optional's flag must parse as a bool, so 02
  // fails. Five 0xff bytes overflow a 32-bit varint. With an empty element type, count 0 still
  // yields [] and count 1 fails, so the element type is looked up only when an item is read.
  const Case kCases[] = {
      {"uint16", "0201", "258"},
      {"int8[]", "0201ff", "[1,-1]"},
      {"int8[]", "00", "[]"},
      {"name[]", "020000000000855c340000000000000e3d", R"(["alice","bob"])"},
      {"int8?", "00", "null"},
      {"int8?", "0105", "5"},
      {"int8?", "02", "cannot deserialize optional discriminant from stream: cannot parse bool from stream"},
      {"int8?", "", flag_ended},
      {"int8?", "01", "cannot deserialize optional value from stream: " + ended},
      // The decoder reads every stacking as written.
      {"int8??", "010105", "5"},
      {"int8??", "0100", "null"},
      {"int8?[]", "02000107", "[null,7]"},
      {"opt[]", "02000107", "[null,7]"},
      {"s?", "0103", R"({"a":3})"},
      {"s[]", "020102", R"([{"a":1},{"a":2}])"},
      {"s[]", "0201", "decode error: stream ended unexpectedly; unable to unpack field 'a' of struct 's'"},
      {"bool", "02", "cannot deserialize single `AntelopeValue` from stream: cannot parse bool from stream"},
      {"bool[]", "0102", "cannot deserialize array item from stream: cannot parse bool from stream"},
      {"int8[]", "", item_count_ended},
      {"int8[]", "02", item_ended},
      {"int8[]", "ffffffffff", "cannot deserialize item_count (as varuint32) from stream: stream error: varint too long to fit in u32"},
      {"[]", "00", "[]"},
      {"[]", "01", "decode error: do not know how to deserialize type: "},
  };
  check_cases(build_abi(kMembers), kCases);
}

// c0843d is the varuint32 64 + 4·128 + 61·16384 = 1,000,000, one past the limit, and bf843d is
// 999,999. A variant tag of 1,000,000 is rejected with the same array-size message.
TEST(ABIDecoder, CountsAndTagsAreLimited) {
  // 999,999 passes the limit, then its elements are read until the data ends.
  const Case kCases[] = {
      {"int8[]", "c0843d", "integrity error: deserializing array with size over max allowed size: 1000000 > 1000000"},
      {"int8[]", "ffffffff0f",
       "integrity error: deserializing array with size over max allowed size: 4294967295 > 1000000"},
      {"s[]", "c0843d", "integrity error: deserializing array with size over max allowed size: 1000000 > 1000000"},
      {"int8[]", "bf843d", "cannot deserialize array item from stream: " + std::string(kStreamEnded)},
      {"v", "c0843d", "integrity error: deserializing array with size over max allowed size: 1000000 > 1000000"},
  };
  check_cases(build_abi(kMembers), kCases);

  // The count 999,999 followed by exactly 999,999 zero bytes, written as two hex digits each, so
  // the decoder must consume the whole input.
  std::string full = "bf843d" + std::string(2 * 999'999, '0');
  const Bytes bytes = bytes_of(full);
  ByteStream stream(bytes.view());
  // An ABI with no members still knows the built-in types, so "uint8[]" resolves.
  auto value = build_abi("").decode_variant_(stream, "uint8[]");
  ASSERT_TRUE(value.ok()) << full_error_message(value.error());
  EXPECT_EQ(value->as_array()->size(), 999'999u);
  EXPECT_EQ(stream.remaining(), 0u);
}

TEST(ABIDecoder, Variants) {
  // A variant is a varuint32 tag followed by the chosen type's value, shown as [type name, value].
  // For example, "01026869" is tag 1 (string), length 2, "hi". Tag 3 is past the three listed
  // types.
  const Case kCases[] = {
      {"v", "01026869", R"(["string","hi"])"},
      {"v", "00ff", R"(["int8",-1])"},
      {"v", "0207", R"(["s",{"a":7}])"},
      {"v", "03", "decode error: deserialized invalid tag 3 for variant v"},
      {"v", "", "cannot deserialize variant tag (as varuint32) from stream: " + std::string(kStreamEnded)},
      {"v[]", "020001010161", R"([["int8",1],["string","a"]])"},
  };
  check_cases(build_abi(kMembers), kCases);
}

TEST(ABIDecoder, UnknownTypes) {
  // The `$` suffix is refused as a type to decode directly, for built-ins and structs alike.
  // "nothing[]" with count 0 succeeds because no element is read.
  const Case kCases[] = {
      {"nothing", "00", "decode error: do not know how to deserialize type: nothing"},
      {"int8$", "00", "decode error: do not know how to deserialize type: int8$"},
      {"s$", "00", "decode error: do not know how to deserialize type: s$"},
      {"nothing[]", "00", "[]"},
      {"nothing[]", "01", "decode error: do not know how to deserialize type: nothing"},
  };
  check_cases(build_abi(kMembers), kCases);
}

TEST(ABIDecoder, Structs) {
  // An extension field is omitted when the data ends before it, so "05" gives ext {"a":5}. In
  // extfirst a plain field follows an extension field, which is an error unless both are present.
  // Base fields are read first: for d with empty input the failure names field a of base s. For
  // dup, a (int8) reads 05, then b reads 06, then a as uint16 reads 0x0102 = 258.
  const Case kCases[] = {
      {"ext", "05", R"({"a":5})"},
      {"ext", "0506", R"({"a":5,"b":6})"},
      {"ext", "", "decode error: stream ended unexpectedly; unable to unpack field 'a' of struct 'ext'"},
      {"ext2", "05", R"({"a":5})"},
      {"ext2", "0506", R"({"a":5,"b":6})"},
      {"ext2", "050607", R"({"a":5,"b":6,"c":7})"},
      {"extfirst", "05",
       "decode error: encountered field 'b' without binary extension designation while processing struct 'extfirst'"},
      {"extfirst", "", "decode error: encountered field 'b' without binary extension designation while processing "
                       "struct 'extfirst'"},
      {"extfirst", "0506", R"({"a":5,"b":6})"},
      {"d", "050201", R"({"a":5,"b":258})"},
      {"d", "05", "decode error: stream ended unexpectedly; unable to unpack field 'b' of struct 'd'"},
      {"d", "", "decode error: stream ended unexpectedly; unable to unpack field 'a' of struct 's'"},
      {"dd", "05020101", R"({"a":5,"b":258,"c":true})"},
      // A repeated field name keeps its first place and takes the last value.
      {"dup", "05060201", R"({"a":258,"b":6})"},
      // An empty struct needs no bytes, but the end of the data is looked
      // for before each field all the same.
      {"tail", "05", "decode error: stream ended unexpectedly; unable to unpack field 'e' of struct 'tail'"},
      {"tail", "0500", R"({"a":5,"e":{}})"},
      {"empty", "", "{}"},
      {"pay", "0100000000000000", R"({"amt":1})"},
  };
  check_cases(build_abi(kMembers), kCases);
}

// Decoding stops after the requested type: uint16 takes two bytes and the trailing ff stays in the
// stream.
TEST(ABIDecoder, BytesAfterTheValueStayUnread) {
  const Bytes bytes = bytes_of("0201ff");
  ByteStream stream(bytes.view());
  auto value = build_abi("").decode_variant_(stream, "uint16");
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(json::to_string(*value), "258");
  EXPECT_EQ(stream.position(), 2u);
}

TEST(ABIDecoder, DecodeStructTakesADefinition) {
  const ABI abi = build_abi(kMembers);
  const Bytes bytes = bytes_of("050201");
  ByteStream stream(bytes.view());
  // Decodes with a Struct definition instead of a type name; the definition comes from the ABI's
  // struct table.
  auto value = abi.decode_struct(stream, *abi.structs().find("d"));
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(json::to_string(*value), R"({"a":5,"b":258})");

  // This definition is not in the ABI, but its base s is resolved through the ABI. Input 01 gives
  // a=1, then eight little-endian bytes give x=2, and y is an absent extension at end of data.
  Struct outside{"outside", "s", {Field{"x", "amount"}, Field{"y", "int8$"}}};
  const Bytes more = bytes_of("010200000000000000");
  ByteStream more_stream(more.view());
  value = abi.decode_struct(more_stream, outside);
  ASSERT_TRUE(value.ok()) << full_error_message(value.error());
  EXPECT_EQ(json::to_string(*value), R"({"a":1,"x":2})");

  // The base is looked up even when the struct has no fields and the input is empty, so an unknown
  // base fails at once.
  Struct orphan{"orphan", "missing", {}};
  ByteStream empty_stream(std::span<const std::uint8_t>{});
  value = abi.decode_struct(empty_stream, orphan);
  ASSERT_FALSE(value.ok());
  EXPECT_EQ(full_error_message(value.error()), "decode error: do not know how to deserialize type: missing");
}

// A sized array is N elements without a count, as the encoder writes it.
TEST(ABIDecoder, SizedArrays) {
  // A size past the limit is rejected before anything is read. A size too large for 64 bits shows
  // up as 18446744073709551615 in the message. "int8[2][]" is a counted array of fixed pairs,
  // while an optional of a sized array is not accepted.
  const Case kCases[] = {
      {"int8[2]", "0102", "[1,2]"},
      {"int8[0]", "", "[]"},
      {"s[2]", "0102", R"([{"a":1},{"a":2}])"},
      {"int8[2][]", "0201020304", "[[1,2],[3,4]]"},
      {"int8[2]", "01", "cannot deserialize single `AntelopeValue` from stream: " + std::string(kStreamEnded)},
      {"int8[1000000]", "", "integrity error: deserializing array with size over max allowed size: 1000000 > 1000000"},
      {"int8[99999999999999999999999]", "",
       "integrity error: deserializing array with size over max allowed size: 18446744073709551615 > 1000000"},
      {"int8[2]?", "0102", "decode error: do not know how to deserialize type: int8[2]?"},
  };
  check_cases(build_abi(kMembers), kCases);
}

// A struct that holds itself in its first field recurses without reading a
// byte; the depth bound ends it.
TEST(ABIDecoder, DepthIsBounded) {
  // Four ways to recurse: a struct that contains itself, two structs that contain each other, a
  // variant whose tag 1 selects itself, and a struct holding an optional of itself.
  const ABI abi = build_abi(R"(
    "structs": [
      {"name": "loop", "fields": [{"name": "self", "type": "loop"}]},
      {"name": "ping", "fields": [{"name": "p", "type": "pong"}]},
      {"name": "pong", "fields": [{"name": "p", "type": "ping"}, {"name": "x", "type": "int8"}]},
      {"name": "node", "fields": [{"name": "next", "type": "node?"}]}
    ],
    "variants": [{"name": "rv", "types": ["int8", "rv"]}])");
  // Each 01 byte of the rv input selects rv again, adding a level until the bound is passed.
  const Case kCases[] = {
      {"loop", "00", "decode error: nesting deeper than 64 levels at type `loop`"},
      {"ping", "00", "decode error: nesting deeper than 64 levels at type `ping`"},
      {"rv", std::string_view("01010101010101010101010101010101010101010101010101010101010101010101010101010101"
                              "01010101010101010101010101010101010101010101010101010101"),
       "decode error: nesting deeper than 64 levels at type `rv`"},
      // The data's end is found before the depth runs out.
      {"loop", "", "decode error: stream ended unexpectedly; unable to unpack field 'self' of struct 'loop'"},
  };
  check_cases(abi, kCases);

  // 31 present links and an absent one: 64 levels, the most allowed.
  std::string links;
  // Thirty-one 01 flags, each followed by another node, with a final 00 for absent. One more
  // present link pushes past the bound.
  for (int i = 0; i < 31; ++i) links += "01";
  const std::string deepest = decode_text(abi, "node", links + "00");
  // Only the start of the output is compared, since the full nested JSON is long.
  EXPECT_EQ(deepest.substr(0, 10), R"({"next":{")");
  EXPECT_EQ(decode_text(abi, "node", links + "0100"), "decode error: nesting deeper than 64 levels at type `node`");

  // A deep base chain counts too.
  std::string structs = R"("structs": [{"name": "b0", "fields": [{"name": "f", "type": "int8"}]})";
  // Builds structs b1 to b70, each based on the one before it; only b0 has a field. From b60 the
  // chain is 61 levels deep and decodes. From b70, levels run b70 = 1 … b7 = 64, so the 65th
  // level, b6, is named in the error.
  for (int i = 1; i <= 70; ++i) {
    structs += R"(, {"name": "b)" + std::to_string(i) + R"(", "base": "b)" + std::to_string(i - 1) + R"(", "fields": []})";
  }
  structs += "]";
  const ABI chain = build_abi(structs);
  EXPECT_EQ(decode_text(chain, "b60", "05"), R"({"f":5})");
  EXPECT_EQ(decode_text(chain, "b70", "05"), "decode error: nesting deeper than 64 levels at type `b6`");
}

// Values that need no bytes cannot be multiplied without bound: a decoding
// makes at most 4096 values plus 16 per byte it has read so far, whatever
// follows in the input.
TEST(ABIDecoder, ValuesAreBudgetedByTheBytesRead) {
  const ABI abi = build_abi(kMembers);
  // Sixteen arrays of 999,999 empty structs from 49 bytes, padded to 1 MB
  // so that the padding would pay for them if unread bytes counted.
  std::string padded = "10";
  for (int i = 0; i < 16; ++i) padded += "bf843d";
  padded.resize(2'000'000, '0');
  const std::string trailing = "bf843d" + std::string(20'000, 'f');
  // Budget = 4096 + 16 per byte read. In the padded case, the outer count (1 byte) and the first
  // inner count (3 bytes) make 4 bytes, so the limit is 4160. Two 3-byte counts make 6 bytes, so
  // 4192. The unread ff bytes add nothing. Sized arrays read no count, so "empty[999][999]" still
  // has a budget of 4096 with one byte unread.
  const Case kCases[] = {
      {"empty[][]", padded, "decode error: more than 4160 values from 4 bytes of input"},
      {"empty[][]", "bf843dbf843d", "decode error: more than 4192 values from 6 bytes of input"},
      {"empty[]", trailing, "decode error: more than 4144 values from 3 bytes of input"},
      {"empty[999999]", "", "decode error: more than 4096 values from 0 bytes of input"},
      {"empty[999][999]", "00", "decode error: more than 4096 values from 0 bytes of input"},
  };
  check_cases(abi, kCases);
  // Within the budget, empty values decode.
  const std::string hundred = decode_text(abi, "empty[]", "64");
  EXPECT_EQ(hundred.size(), 2 + 100 * 2 + 99);
  // 4,000 empty values fit the 4,096 budget with no input at all.
  EXPECT_EQ(decode_text(abi, "empty[4000]", "").size(), 2 + 4000 * 2 + 3999);
  // Values that take bytes are not held back: 999,999 one-byte items.
  std::string items = "bf843d";
  // The count 999,999 is followed by 999,999 bytes of 0x77; each element consumes one byte, so the
  // budget keeps growing.
  items.resize(6 + 2 * 999'999, '7');
  const Bytes bytes = bytes_of(items);
  ByteStream stream(bytes.view());
  auto decoded = abi.decode_variant_(stream, "uint8[]");
  ASSERT_TRUE(decoded.ok()) << full_error_message(decoded.error());
  EXPECT_EQ(decoded->as_array()->size(), 999'999u);
}

TEST(ABIDecoder, DiagnosticsOfAStruct) {
  const ABI abi = build_abi(kMembers);
  // The sink must exist before the decode so that the decode's events are captured.
  pelk::test::CaptureSink sink;
  const Bytes bytes = bytes_of("05020101");
  ByteStream stream(bytes.view());
  ASSERT_TRUE(abi.decode_variant_(stream, "dd").ok());
  std::vector<std::string> messages;
  // Only serializer events are checked; each must be at Debug level and carry just a "message"
  // field.
  for (const auto& event : sink.events) {
    if (event.target != "pelk::abi::serializer") continue;
    EXPECT_EQ(event.level, diag::Level::Debug);
    ASSERT_EQ(event.fields.size(), 1u);
    messages.push_back(event.fields.at("message"));
  }
  // The struct headers come first, from the most derived struct down to the root base. Then each
  // level reads its own fields, logs the finished object, and hands it to the next level as
  // "base".
  const std::vector<std::string> expected = {
      "reading struct with name \"dd\" and base \"d\"",
      "reading struct with name \"d\" and base \"s\"",
      "reading struct with name \"s\" and base \"\"",
      "reading 1 fields",
      "decoded field 'a' with type `int8`: 5",
      "fully decoded `s` struct: Object {\n    \"a\": Number(5),\n}",
      "base Object {\"a\": Number(5)}",
      "reading 1 fields",
      "decoded field 'b' with type `uint16`: 258",
      "fully decoded `d` struct: Object {\n    \"a\": Number(5),\n    \"b\": Number(258),\n}",
      "base Object {\"a\": Number(5), \"b\": Number(258)}",
      "reading 1 fields",
      "decoded field 'c' with type `bool`: true",
      "fully decoded `dd` struct: Object {\n    \"a\": Number(5),\n    \"b\": Number(258),\n    \"c\": Bool(true),\n}",
  };
  EXPECT_EQ(messages, expected);
  // The decoder opens no span of its own.
  for (const auto& span : sink.spans) EXPECT_NE(span.target, "pelk::abi::serializer");
}

TEST(ABIDecoder, DiagnosticsOfArraysAliasesAndNesting) {
  // `pay` nests itself in an extension array, so one decode logs both an outer and an inner
  // struct.
  const ABI abi = build_abi(R"(
    "types": [{"new_type_name": "amount", "type": "uint64"}],
    "structs": [
      {"name": "pay", "fields": [{"name": "amt", "type": "amount"}, {"name": "tags", "type": "string[]"},
                                 {"name": "parts", "type": "pay[]$"}]}
    ])");
  pelk::test::CaptureSink sink;
  // Input layout: amt = 1 (8 bytes); tags count 1 with string "a" (0161); parts count 1. The
  // nested pay then has amt = 2 (8 bytes), an empty tags array and an empty parts array.
  const Bytes bytes = bytes_of("01000000000000000101610102000000000000000000");
  ByteStream stream(bytes.view());
  auto value = abi.decode_variant_(stream, "pay");
  ASSERT_TRUE(value.ok()) << full_error_message(value.error());
  std::vector<std::string> messages;
  for (const auto& event : sink.events) {
    if (event.target == "pelk::abi::serializer") messages.push_back(event.fields.at("message"));
  }
  // The first two messages, the struct header and the field count, are not compared; the checks
  // start at the first decoded field.
  ASSERT_GE(messages.size(), 7u);
  EXPECT_EQ(messages[2], "decoded field 'amt' with type `amount`: 1");
  EXPECT_EQ(messages[3], "reading array of 1 elements of type \"string\"");
  EXPECT_EQ(messages[4], "decoded field 'tags' with type `string[]`: [\"a\"]");
  EXPECT_EQ(messages[5], "reading array of 1 elements of type \"pay\"");
  EXPECT_EQ(messages.back(),
            "fully decoded `pay` struct: Object {\n"
            "    \"amt\": Number(1),\n"
            "    \"tags\": Array [\n"
            "        String(\"a\"),\n"
            "    ],\n"
            "    \"parts\": Array [\n"
            "        Object {\n"
            "            \"amt\": Number(2),\n"
            "            \"tags\": Array [],\n"
            "            \"parts\": Array [],\n"
            "        },\n"
            "    ],\n"
            "}");
}

// Decoded private keys never reach an event, in fields or in whole objects.
TEST(ABIDecoder, PrivateKeysAreRedacted) {
  // A private key appears as a plain field, as an array element, as a variant alternative, and
  // through the base of a derived struct.
  const ABI abi = build_abi(R"(
    "structs": [
      {"name": "keyed", "fields": [{"name": "owner", "type": "name"}, {"name": "key", "type": "private_key"},
                                   {"name": "keys", "type": "private_key[]"}, {"name": "choice", "type": "k"}]},
      {"name": "holder", "base": "keyed", "fields": [{"name": "note", "type": "string"}]}
    ],
    "variants": [{"name": "k", "types": ["string", "private_key"]}])");
  const std::string key(test::kPrivateKey);
  const json::Value value = json_of(R"({"owner": "alice", "key": ")" + key + R"(", "keys": [")" + key +
                                    R"("], "choice": ["private_key", ")" + key + R"("], "note": "visible"})");
  Bytes bytes;
  // The test data is produced by encoding the JSON value, so the decode sees well-formed key
  // bytes.
  ASSERT_TRUE(abi.encode_variant_(true, bytes, "holder", value).ok());

  pelk::test::CaptureSink sink;
  ByteStream stream(bytes.view());
  auto decoded = abi.decode_variant_(stream, "holder");
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(*decoded, value);  // the caller gets the key itself
  const std::string shown = sink.all_text();
  // A 12-character slice from inside the key must not appear anywhere in the captured text.
  EXPECT_EQ(shown.find(key.substr(7, 12)), std::string::npos);
  EXPECT_NE(shown.find("decoded field 'key' with type `private_key`: \"<redacted>\""), std::string::npos);
  EXPECT_NE(shown.find("decoded field 'keys' with type `private_key[]`: [\"<redacted>\"]"), std::string::npos);
  EXPECT_NE(shown.find("decoded field 'choice' with type `k`: [\"private_key\",\"<redacted>\"]"), std::string::npos);
  EXPECT_NE(shown.find("base Object {\"owner\": String(\"alice\"), \"key\": String(\"<redacted>\")"), std::string::npos);
  EXPECT_NE(shown.find("    \"note\": String(\"visible\"),\n"), std::string::npos);
}

// Encoding a sample of every type the built-in ABIs define, then decoding
// it, gives the sample back and reads every byte written.
TEST(ABICoder, RoundTripsOverTheBuiltInABIs) {
  // For each built-in ABI, gathers every struct, variant and typedef name and round-trips each
  // sample that `SampleMaker` produces for that resolved type.
  const test::SampleMaker maker;
  for (const BuiltinAbi& builtin : builtin_abis()) {
    SCOPED_TRACE(builtin.key);
    const auto abi = get_abi(builtin.key).value();
    std::vector<std::string_view> names;
    for (const auto& entry : abi->structs()) names.push_back(entry.key);
    for (const auto& entry : abi->variants()) names.push_back(entry.key);
    for (const auto& entry : abi->typedefs()) names.push_back(entry.key);
    std::size_t filled = 0;
    for (const std::string_view name : names) {
      const ResolvedType* type = find_resolved(*abi, name);
      ASSERT_NE(type, nullptr) << name;
      const auto samples = maker.of(*type);
      // `filled` counts names that produced at least one sample; the check after the loop requires
      // this for every name.
      if (!samples.empty()) ++filled;
      for (const json::Value& sample : samples) {
        SCOPED_TRACE(std::string(name) + " " + json::to_string(sample));
        Bytes bytes;
        auto encoded = abi->encode_variant_(true, bytes, name, sample);
        ASSERT_TRUE(encoded.ok()) << full_error_message(encoded.error());
        ByteStream stream(bytes.view());
        auto decoded = abi->decode_variant_(stream, name);
        ASSERT_TRUE(decoded.ok()) << full_error_message(decoded.error());
        EXPECT_EQ(json::to_string(*decoded), json::to_string(sample));
        // A remaining count of zero means the decoder consumed exactly what the encoder wrote.
        EXPECT_EQ(stream.remaining(), 0u);
      }
    }
    // Every type of these ABIs can be filled.
    EXPECT_EQ(filled, names.size());
  }
}

// The same over the suffix forms and types of a small ABI.
TEST(ABICoder, RoundTripsOverSuffixesAndSizedArrays) {
  const ABI abi = build_abi(kMembers);
  const test::SampleMaker maker;
  // Combines counts, optionals, sized arrays, variants, base chains, extension fields, aliases and
  // empty structs with a few built-in types.
  constexpr std::string_view kTypes[] = {
      "int8", "int8[]", "int8?", "int8[]?", "int8[3]", "int8[3][]", "s[2]", "v", "v[]", "v?", "d", "dd", "ext2",
      "extfirst", "pay", "opt[]", "empty[]", "empty[2]", "asset[]", "extended_asset?", "float128[]",
  };
  for (const std::string_view name : kTypes) {
    ResolvedScratch scratch;
    const auto samples = maker.of(resolve(abi, name, scratch));
    ASSERT_FALSE(samples.empty()) << name;
    for (const json::Value& sample : samples) {
      SCOPED_TRACE(std::string(name) + " " + json::to_string(sample));
      Bytes bytes;
      auto encoded = abi.encode_variant_(true, bytes, name, sample);
      ASSERT_TRUE(encoded.ok()) << full_error_message(encoded.error());
      ByteStream stream(bytes.view());
      auto decoded = abi.decode_variant_(stream, name);
      ASSERT_TRUE(decoded.ok()) << full_error_message(decoded.error());
      EXPECT_EQ(json::to_string(*decoded), json::to_string(sample));
      EXPECT_EQ(stream.remaining(), 0u);
    }
  }
}

// Every built-in type's sample reads back through a struct field, a
// present optional and an array.
TEST(ABICoder, RoundTripsOfEveryBuiltInType) {
  const ABI abi = build_abi("");
  // Each built-in type is tried bare, as an optional and as an array. A type with no samples
  // simply adds no cases here.
  for (std::size_t i = 0; i < kAntelopeTypeCount; ++i) {
    const std::string name(type_name(static_cast<AntelopeType>(i)));
    for (const std::string& type : {name, name + "?", name + "[]"}) {
      ResolvedScratch scratch;
      for (const json::Value& sample : test::SampleMaker().of(resolve(abi, type, scratch))) {
        SCOPED_TRACE(type + " " + json::to_string(sample));
        Bytes bytes;
        ASSERT_TRUE(abi.encode_variant_(true, bytes, type, sample).ok());
        ByteStream stream(bytes.view());
        auto decoded = abi.decode_variant_(stream, type);
        ASSERT_TRUE(decoded.ok()) << full_error_message(decoded.error());
        EXPECT_EQ(json::to_string(*decoded), json::to_string(sample));
      }
    }
  }
}

}  // namespace
}  // namespace pelk::abi

namespace pelk::abi {
namespace {

// Builds the JSON entries for fields f<from> … f<to-1>, all of the given type, joined by commas;
// the result is empty when from ≥ to.
std::string field_list(std::size_t from, std::size_t to, std::string_view type) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (!out.empty()) out += ", ";
    out += R"({"name": "f)" + std::to_string(i) + R"(", "type": ")" + std::string(type) + R"("})";
  }
  return out;
}

// Past a few members the fields are found by name through an index; names
// repeated between a struct and its base keep their first place there too,
// and the encoder takes the first member of a name.
TEST(ABICoders, RepeatedNamesInLargeStructs) {
  // Base b holds f0–f19 and big adds f20–f39. Big then repeats f3, f25 and f39 as uint16, so the
  // struct has more than enough members for the name index to be used.
  const ABI abi = build_abi(R"("structs": [
      {"name": "b", "fields": [)" + field_list(0, 20, "uint8") + R"(]},
      {"name": "big", "base": "b", "fields": [)" + field_list(20, 40, "uint8") + R"(,
        {"name": "f3", "type": "uint16"}, {"name": "f25", "type": "uint16"}, {"name": "f39", "type": "uint16"}]}])");
  std::string hex;
  std::string expected = "{";
  for (int i = 0; i < 40; ++i) {
    hex += to_hex(std::vector<std::uint8_t>{static_cast<std::uint8_t>(i)});
    // A repeated name keeps its first position but takes the value decoded last: "0301" is uint16
    // 0x0103 for f3, and likewise 0x0125 and 0x0139.
    const int value = i == 3 ? 0x103 : i == 25 ? 0x125 : i == 39 ? 0x139 : i;
    expected += (i == 0 ? "\"f" : ",\"f") + std::to_string(i) + "\":" + std::to_string(value);
  }
  hex += "0301" "2501" "3901";
  expected += "}";
  EXPECT_EQ(decode_text(abi, "big", hex), expected);

  json::Object object;
  // Members are pushed in reverse order, so the encoder must find each field by name rather than
  // by position.
  for (int i = 39; i >= 0; --i) object.push_back("f" + std::to_string(i), i);
  object.push_back("f7", 99);  // a second member of a name is not looked at
  // The first 80 hex digits are bytes 0–39 for f0–f39. The three uint16 repeats then encode f3 = 3
  // → 0300, f25 = 0x19 → 1900 and f39 = 0x27 → 2700. The duplicate f7 = 99 does not change byte 7.
  EXPECT_EQ(test::encode_hex(abi, "big", json::Value(std::move(object))), hex.substr(0, 80) + "030019002700");
}

// A struct of 200,000 fields is encoded and decoded at the cost of its size.
TEST(ABICoders, StructsOfManyFields) {
  constexpr std::size_t kFields = 200'000;
  const ABI abi = build_abi(R"("structs": [{"name": "wide", "fields": [)" + field_list(0, kFields, "uint8") + "]}]");
  json::Object object;
  // Members are again added in reverse order, with each value equal to its index mod 256.
  for (std::size_t i = kFields; i-- > 0;) object.push_back("f" + std::to_string(i), static_cast<std::uint64_t>(i % 256));
  Bytes out;
  ASSERT_TRUE(abi.encode_variant_(true, out, "wide", json::Value(std::move(object))).ok());
  ASSERT_EQ(out.size(), kFields);
  // The last byte is 199,999 mod 256 = 63. Decoding must keep the struct's field order, so f0
  // comes first.
  EXPECT_EQ(out.view()[kFields - 1], (kFields - 1) % 256);
  ByteStream stream(out.view());
  auto decoded = abi.decode_variant_(stream, "wide");
  ASSERT_TRUE(decoded.ok()) << full_error_message(decoded.error());
  const json::Object& members = *decoded->as_object();
  ASSERT_EQ(members.size(), kFields);
  EXPECT_EQ(members.begin()->key, "f0");
  EXPECT_EQ((members.end() - 1)->key, "f199999");
  EXPECT_EQ(*(members.end() - 1)->value.as_number(), json::Number::from_u64((kFields - 1) % 256));
}

}  // namespace
}  // namespace pelk::abi
