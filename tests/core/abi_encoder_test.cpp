/*
 * Checks how an ABI turns JSON values into bytes. Each case table names a type, a JSON text, and
 * either the expected hex or the whole error message. check_cases sends each case through the
 * encode_hex helper against an ABI built from kMembers. The tests cover built-ins, arrays,
 * optionals, sized arrays, aliases, variants, structs, nesting rules on type texts, the depth
 * bound, appending to an existing buffer, and the spans and debug events that one call records in
 * a CaptureSink. The last three tests check that a private key given as a value, a name or a type
 * text shows only as <redacted> in messages, debug forms and captured diagnostics.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "abi_coder_support.hpp"
#include "capture_sink.hpp"
#include "pelk/abi/registry.hpp"

namespace pelk::abi {
namespace {

using test::build_abi;
using test::encode_hex;
using test::json_of;

// Aliases, a variant and structs with extension, optional and base fields.
constexpr std::string_view kMembers = R"(
  "types": [
    {"new_type_name": "opt", "type": "int8?"},
    {"new_type_name": "a", "type": "b"},
    {"new_type_name": "b", "type": "uint8"},
    {"new_type_name": "amount", "type": "uint64"}
  ],
  "structs": [
    {"name": "ext2", "fields": [{"name": "a", "type": "int8"}, {"name": "b", "type": "int8$"}, {"name": "c", "type": "int8$"}]},
    {"name": "gap", "fields": [{"name": "a", "type": "int8"}, {"name": "b", "type": "int8$"}, {"name": "c", "type": "int8"}]},
    {"name": "gap2", "fields": [{"name": "a", "type": "int8"}, {"name": "b", "type": "int8$"}, {"name": "c", "type": "int8$"}, {"name": "d", "type": "int8"}]},
    {"name": "maybe", "fields": [{"name": "a", "type": "int8"}, {"name": "b", "type": "int8?"}]},
    {"name": "extopt", "fields": [{"name": "a", "type": "int8$"}, {"name": "b", "type": "int8?"}]},
    {"name": "badopt", "fields": [{"name": "a", "type": "int8??"}]},
    {"name": "s", "fields": [{"name": "a", "type": "int8"}]},
    {"name": "d", "base": "s", "fields": [{"name": "b", "type": "int8"}]},
    {"name": "empty", "fields": []},
    {"name": "pay", "fields": [{"name": "amt", "type": "amount"}, {"name": "to", "type": "name"}]}
  ],
  "variants": [{"name": "v", "types": ["int8", "string", "s"]}]
)";

// One encoding case. expected is compared as a whole string, so a failing case must spell out the
// entire message, including the text of any nested cause appended after a colon.
struct Case {
  std::string_view type;
  std::string_view value;  // JSON text
  std::string_view expected;  // hex, or the full error message
};

// Runs every case against the same ABI. EXPECT_EQ lets the table go on after a mismatch, and
// SCOPED_TRACE tags each failure with its type and input so the row can be found in a long table.
void check_cases(const ABI& abi, std::span<const Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " <- " + std::string(c.value));
    EXPECT_EQ(encode_hex(abi, c.type, json_of(c.value)), c.expected);
  }
}

// Built-ins are written little-endian: uint16 258 is 0x0102, giving bytes 02 01. A string is its
// length then its bytes, so "hi" gives 02 68 69. Arrays start with their element count, and
// optionals start with a 00 absent or 01 present flag. A non-array input for an array type and a
// bad element give different messages. The type "[]" has an empty element name: [] still writes
// its count 00, but one element sends the coder to look up the empty name, which fails.
TEST(ABIEncoder, BuiltInsArraysAndOptionals) {
  constexpr Case kCases[] = {
      {"uint16", "258", "0201"},
      {"string", R"("hi")", "026869"},
      {"int8[]", "[1, -1]", "0201ff"},
      {"int8[]", "[]", "00"},
      {"int8[]", "5", "cannot convert given variant 5 to Antelope type \"int8[]\""},
      {"int8[]", R"([1, "x"])",
       "cannot convert variant to AntelopeValue: \"x\": invalid conversion: invalid integer: x - target type: i8: "
       "invalid digit found in string"},
      {"uint8", "300",
       "cannot convert variant to AntelopeValue: 300: invalid conversion: integer out of range: cannot fit 300 in a "
       "`u8`: out of range integral type conversion attempted"},
      {"int8?", "null", "00"},
      {"int8?", "5", "0105"},
      {"int8[]?", "[1]", "010101"},
      {"int8[]?", "null", "00"},
      {"name[]", R"(["alice", "bob"])", "020000000000855c340000000000000e3d"},
      // Arrays of non-built-in elements go element by element.
      {"s[]", R"([{"a": 1}, [2]])", "020102"},
      {"s[]", R"({"a": 1})", "cannot convert given variant {\"a\":1} to Antelope type \"s[]\""},
      {"s?", "null", "00"},
      {"s?", R"({"a": 3})", "0103"},
      {"[]", "[]", "00"},
      {"[]", "[1]", "encode error: unknown ABI type: ``"},
  };
  check_cases(build_abi(kMembers), kCases);
}

// Nesting rules are applied to the type text as written, before the value is looked at, so null or
// empty input fails just the same. An optional of an optional, an optional or extension inside an
// array, and any $ suffix outside a struct field are refused. opt is an alias of int8?, so opt?
// with 5 is accepted and gives 01 (present), opt's own 01, then 05.
TEST(ABIEncoder, NestingIsCheckedOnTheResolvedTexts) {
  constexpr Case kCases[] = {
      {"int8??", "5", "integrity error: invalid optional nesting for type int8??"},
      {"int8??", "null", "integrity error: invalid optional nesting for type int8??"},
      {"int8?[]", "[]", "integrity error: invalid array nesting for type int8?[]"},
      {"int8$", "5", "integrity error: invalid extension nesting for type int8$"},
      {"s$", "{}", "integrity error: invalid extension nesting for type s$"},
      {"int8$[]", "[]", "integrity error: invalid array nesting for type int8$[]"},
      // Through an alias the checks see only one level.
      {"opt[]", "[null, 1]", "02000101"},
      {"opt?", "5", "010105"},
      // The check comes before anything is looked at, so an absent
      // optional field of a bad type fails too.
      {"badopt", "{}", "integrity error: invalid optional nesting for type int8??"},
  };
  check_cases(build_abi(kMembers), kCases);
}

// Aliases are followed to their target: a goes through b to uint8, so 7 gives 07. pay is written
// in its fields' order, amt then to, whatever order the object uses. amt accepts the hex text 0x10
// as uint64 16, written little-endian over eight bytes. Type lookup uses the exact text, so Name
// does not find name.
TEST(ABIEncoder, AliasesAreFollowed) {
  constexpr Case kCases[] = {
      {"a", "7", "07"},
      {"a[]", "[7, 8]", "020708"},
      {"pay", R"({"to": "alice", "amt": "0x10"})", "10000000000000000000000000855c34"},
      {"nothing", "1", "encode error: unknown ABI type: `nothing`"},
      {"Name", R"("alice")", "encode error: unknown ABI type: `Name`"},
  };
  check_cases(build_abi(kMembers), kCases);
}

// A variant takes a two-element array of a type name and a value, and writes that alternative's
// index before the value. string is index 1 of v, so ["string", "hi"] gives 01 02 68 69. A wrong
// array length, an object, a non-string tag and a type outside the list each fail with their own
// message. A value that fails to convert keeps its conversion error unwrapped.
TEST(ABIEncoder, Variants) {
  constexpr Case kCases[] = {
      {"v", R"(["string", "hi"])", "01026869"},
      {"v", R"(["int8", -1])", "00ff"},
      {"v", R"(["s", {"a": 4}])", "0204"},
      {"v", R"(["int16", 5])", "encode error: specified type `int16` is not valid within the variant 'v'"},
      {"v", "[5]", "encode error: expected input to be an array of 2 elements while processing variant: [5]"},
      {"v", R"(["int8", 1, 2])",
       "encode error: expected input to be an array of 2 elements while processing variant: [\"int8\",1,2]"},
      {"v", R"({"int8": 1})",
       "encode error: expected input to be an array of 2 elements while processing variant: {\"int8\":1}"},
      {"v", "[1, 2]", "encode error: expected variant typename to be a string: 1"},
      {"v", R"(["int8", 300])",
       "cannot convert variant to AntelopeValue: 300: invalid conversion: integer out of range: cannot fit 300 in a "
       "`i8`: out of range integral type conversion attempted"},
      {"v[]", R"([["int8", 1], ["string", ""]])", "0200010100"},
  };
  check_cases(build_abi(kMembers), kCases);
}

// An object is written field by field in the definition's order; members that name no field are
// ignored. A missing plain field fails, and a missing base field names the base struct s. An
// absent optional field and an explicit null both write 00. Once an extension field is absent, a
// later field is an error: for ext2 and extopt the message is an unexpected field, and for gap's
// plain c it is a missing extension designation. An empty struct writes nothing.
TEST(ABIEncoder, StructsFromObjects) {
  constexpr Case kCases[] = {
      {"ext2", R"({"a": 1})", "01"},
      {"ext2", R"({"a": 1, "b": 2})", "0102"},
      {"ext2", R"({"a": 1, "c": 3})",
       "encode error: Unexpected field 'c' found in input object while processing struct 'ext2'"},
      {"gap", R"({"a": 1})",
       "encode error: Encountered field 'c' without binary extension designation while processing struct 'gap'"},
      {"gap", R"({"a": 1, "b": 2, "c": 3})", "010203"},
      {"maybe", R"({"a": 1})", "0100"},
      {"maybe", R"({"a": 1, "b": null})", "0100"},
      {"maybe", R"({"a": 1, "b": 2})", "010102"},
      {"maybe", R"({"b": 2})", "encode error: missing field 'a' in input object while processing struct 'maybe'"},
      {"extopt", "{}", "encode error: Unexpected field 'b' found in input object while processing struct 'extopt'"},
      // The base's fields come first, whatever the object's order.
      {"d", R"({"b": 2, "a": 1})", "0102"},
      {"d", R"({"b": 2})", "encode error: missing field 'a' in input object while processing struct 's'"},
      {"d", "5", "encode error: unexpected input while encoding struct 'd': 5"},
      {"s", R"("x")", "encode error: unexpected input while encoding struct 's': \"x\""},
      {"s", "null", "encode error: unexpected input while encoding struct 's': null"},
      // Members that name no field change nothing.
      {"s", R"({"zz": 9, "a": 1})", "01"},
      {"empty", "{}", ""},
      // A failure deep inside comes back unwrapped.
      {"d", R"({"a": 1, "b": 300})",
       "cannot convert variant to AntelopeValue: 300: invalid conversion: integer out of range: cannot fit 300 in a "
       "`i8`: out of range integral type conversion attempted"},
  };
  check_cases(build_abi(kMembers), kCases);
}

// An array gives the struct's fields by position. Extra elements are dropped, so [1, 2, 3, 4] for
// ext2 gives 010203. The array may stop early only at an extension field that has no plain field
// after it. For gap2, [1, 2] stops at c, an extension, but plain d follows, so d is the field
// named. Derived structs refuse array input. An empty struct accepts any array and writes nothing.
TEST(ABIEncoder, StructsFromArrays) {
  constexpr Case kCases[] = {
      {"ext2", "[1]", "01"},
      {"ext2", "[1, 2]", "0102"},
      {"ext2", "[1, 2, 3, 4]", "010203"},
      {"ext2", "[]", "encode error: early end to input array specifying the fields of struct 'ext2'; require input "
                     "for field 'a'"},
      // Ending at an extension field while a plain field follows would write
      // data that decoding refuses: the first such field is named.
      {"gap", "[1]", "encode error: early end to input array specifying the fields of struct 'gap'; require input "
                     "for field 'c'"},
      {"gap", "[1, 2]", "encode error: early end to input array specifying the fields of struct 'gap'; require "
                        "input for field 'c'"},
      {"gap", "[1, 2, 3]", "010203"},
      {"gap2", "[1, 2]", "encode error: early end to input array specifying the fields of struct 'gap2'; require "
                         "input for field 'd'"},
      {"d", "[1, 2]", "encode error: using input array to specify the fields of the derived struct 'd'; input "
                      "arrays are currently only allowed for structs without a base"},
      {"empty", "[]", ""},
      {"empty", "[1]", ""},
  };
  check_cases(build_abi(kMembers), kCases);
}

// A sized array is N elements without a count; its input must have N.
TEST(ABIEncoder, SizedArrays) {
  // A sized array writes exactly N elements and no count. int8[2][] is a counted array of such
  // pairs: 02, then 0102, then 0304. The input must have exactly N elements, and an element that
  // fails reports its own conversion error. A count followed by more text is an unknown type to
  // the encoder.
  constexpr Case kCases[] = {
      {"int8[2]", "[1, 2]", "0102"},
      {"int8[0]", "[]", ""},
      {"s[2]", R"([{"a": 1}, [2]])", "0102"},
      {"int8[2][]", "[[1, 2], [3, 4]]", "0201020304"},
      {"int8[]", "[]", "00"},
      {"int8[2]", "[1]", "encode error: expected input array of 2 elements for type int8[2], got 1"},
      {"int8[2]", "[1, 2, 3]", "encode error: expected input array of 2 elements for type int8[2], got 3"},
      {"int8[2]", "5", "cannot convert given variant 5 to Antelope type \"int8[2]\""},
      {"int8[2]", "[1, 300]",
       "cannot convert variant to AntelopeValue: 300: invalid conversion: integer out of range: cannot fit 300 in a "
       "`i8`: out of range integral type conversion attempted"},
      // A count that does not end the expression is not coded.
      {"int8[2]?", "[1, 2]", "encode error: unknown ABI type: `int8[2]?`"},
      {"int8[2]x", "[1, 2]", "encode error: unknown ABI type: `int8[2]x`"},
  };
  check_cases(build_abi(kMembers), kCases);
}

// encode_variant_ appends to out rather than replacing its contents, so the leading aa stays.
TEST(ABIEncoder, AppendsToTheBuffer) {
  const ABI abi = build_abi(kMembers);
  Bytes out = test::bytes_of("aa");
  ASSERT_TRUE(abi.encode_variant_(true, out, "uint16", json_of("258")).ok());
  EXPECT_EQ(out.to_hex(), "aa0201");
  // After a failure the bytes written before it stay.
  EXPECT_FALSE(abi.encode_variant_(true, out, "int8[]", json_of("[1, 300]")).ok());
  // The failing call has already written 02 (the count) and 01 (the first element) before 300
  // fails, and those bytes are not removed.
  EXPECT_EQ(out.to_hex(), "aa02010201");
}

// encode_struct takes a Struct definition directly and resolves its base and field types by name
// in this ABI, so a definition the ABI does not hold still works if the names it uses exist.
TEST(ABIEncoder, EncodeStructTakesADefinition) {
  const ABI abi = build_abi(kMembers);
  Bytes out;
  ASSERT_TRUE(abi.encode_struct(true, out, *abi.structs().find("d"), json_of(R"({"a": 1, "b": 2})")).ok());
  EXPECT_EQ(out.to_hex(), "0102");

  // A definition from elsewhere, over this ABI's types.
  Struct outside{"outside", "s", {Field{"x", "amount"}, Field{"y", "int8$"}}};
  out.clear();
  // outside has base s, then x of alias amount (uint64), then y, an int8 extension. {a: 1, x: 2}
  // writes 01, then 02 over eight bytes; y is absent and an extension, so it writes nothing.
  ASSERT_TRUE(abi.encode_struct(true, out, outside, json_of(R"({"a": 1, "x": 2})")).ok());
  EXPECT_EQ(out.to_hex(), "010200000000000000");
  Struct orphan{"orphan", "missing", {}};
  // A base name the ABI does not know fails as an unknown type.
  auto r = abi.encode_struct(true, out, orphan, json_of("{}"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(full_error_message(r.error()), "encode error: unknown ABI type: `missing`");
}

// Recursion over types and data is bounded; a value nested deeper fails
// cleanly instead of exhausting the stack.
TEST(ABIEncoder, DepthIsBounded) {
  // node's only field is an optional node, so each JSON nesting adds two type levels, node and
  // node?.
  const ABI abi = build_abi(R"("structs": [{"name": "node", "fields": [{"name": "next", "type": "node?"}]}])");
  // Builds links objects nested through next. The innermost object is empty, so that node's
  // optional is absent and writes 00.
  const auto chain = [](int links) {
    json::Value value = json::Object();
    for (int i = 0; i < links; ++i) {
      json::Object outer;
      outer.push_back("next", std::move(value));
      value = std::move(outer);
    }
    return value;
  };
  // Each link is two levels (node, then node?); 31 links and the last node
  // make 63.
  Bytes out;
  // With 31 links, each link writes a 01 present flag and the innermost node writes 00, giving 32
  // bytes.
  auto shallow = abi.encode_variant_(true, out, "node", chain(31));
  EXPECT_TRUE(shallow.ok()) << full_error_message(shallow.error());
  EXPECT_EQ(out.size(), 32u);
  // 40 links is well past the 64-level bound, and the error names the type where the bound was
  // crossed.
  EXPECT_EQ(encode_hex(abi, "node", chain(40)), "encode error: nesting deeper than 64 levels at type `node`");

  // A variant that holds itself: one level per wrapping.
  const ABI wrapped = build_abi(R"("variants": [{"name": "rv", "types": ["int8", "rv"]}])");
  // wraps(n) puts an int8 alternative inside n rv alternatives. Each wrapping writes rv's index
  // 01, and the innermost writes int8's index 00 then the value 01.
  const auto wraps = [](int n) {
    json::Value value = json::Array{"int8", 1};
    for (int i = 0; i < n; ++i) value = json::Array{"rv", std::move(value)};
    return value;
  };
  // 62 wrappings: 62 index bytes, plus the int8 index and its value, make 64 bytes, or 128 hex
  // digits.
  EXPECT_EQ(encode_hex(wrapped, "rv", wraps(62)).size(), 2u * 64);
  // One more wrapping crosses the bound at the int8 level. With 1000 wrappings the bound is
  // crossed much earlier, while still inside rv, so that is the type named.
  EXPECT_EQ(encode_hex(wrapped, "rv", wraps(63)), "encode error: nesting deeper than 64 levels at type `int8`");
  EXPECT_EQ(encode_hex(wrapped, "rv", wraps(1000)), "encode error: nesting deeper than 64 levels at type `rv`");
}

TEST(ABIEncoder, TokenTransferAndSystemActions) {
  // The ABIs come from get_abi by name, and value() assumes each lookup succeeds. Fields are taken
  // in each struct's order rather than the object's, and the quantity text is converted by its
  // built-in type.
  const auto token = get_abi("eosio.token").value();
  EXPECT_EQ(encode_hex(*token, "transfer",
                       json_of(R"({"memo": "hi", "quantity": "1.0000 EOS", "to": "bob", "from": "alice"})")),
            "0000000000855c340000000000000e3d102700000000000004454f5300000000026869");
  const auto system = get_abi("eosio").value();
  // The last field, an extension, may be left out.
  EXPECT_EQ(encode_hex(*system, "deleteauth", json_of(R"({"account": "alice", "permission": "active"})")),
            "0000000000855c3400000000a8ed3232");
  // The abi member is given as the hex text 00 and comes out as 0100: a one-byte length, then the
  // byte.
  EXPECT_EQ(encode_hex(*system, "setabi", json_of(R"({"account": "alice", "abi": "00"})")),
            "0000000000855c340100");
  // The transaction's header fields come from the same object, first.
  const auto transaction = get_abi("transaction").value();
  EXPECT_EQ(encode_hex(*transaction, "transaction",
                       json_of(R"({"actions": [], "context_free_actions": [], "transaction_extensions": [],
                                   "expiration": "2024-01-02T03:04:05", "ref_block_num": 1,
                                   "ref_block_prefix": 2, "max_net_usage_words": 3, "max_cpu_usage_ms": 4,
                                   "delay_sec": 5})")),
            "257d9365010002000000030405000000");
}

// A successful call records spans and debug events, and the test keeps only those with the
// serializer target because the sink may hold others. A span opens for each type level reached,
// and each carries the type name and the value as debug text.
TEST(ABIEncoder, DiagnosticsOfOneCall) {
  const ABI abi = build_abi(kMembers);
  pelk::test::CaptureSink sink;
  Bytes out;
  ASSERT_TRUE(abi.encode_variant_(true, out, "v", json_of(R"(["s", {"a": 4}])")).ok());

  std::vector<const pelk::test::CapturedSpan*> spans;
  for (const auto& span : sink.spans) {
    if (span.target == "pelk::abi::serializer") spans.push_back(&span);
  }
  ASSERT_EQ(spans.size(), 3u);  // v, then s, then its field a
  EXPECT_EQ(spans[0]->name, "encode_variant_");
  EXPECT_EQ(spans[0]->fields.at("typename"), "\"v\"");
  EXPECT_EQ(spans[0]->fields.at("object"), "Array [String(\"s\"), Object {\"a\": Number(4)}]");
  EXPECT_EQ(spans[1]->fields.at("typename"), "\"s\"");
  EXPECT_EQ(spans[2]->fields.at("typename"), "\"int8\"");
  EXPECT_EQ(spans[2]->fields.at("object"), "Number(4)");

  std::vector<std::map<std::string, std::string>> events;
  for (const auto& event : sink.events) {
    if (event.target != "pelk::abi::serializer") continue;
    EXPECT_EQ(event.level, diag::Level::Debug);
    events.push_back(event.fields);
  }
  // Events come as one rtype/ftype pair per type level, with an extra message event after the
  // first pair for the variant's input.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0], (std::map<std::string, std::string>{{"rtype", "v"}, {"ftype", "v"}}));
  EXPECT_EQ(events[1].at("message"),
            "serializing type \"v\" with variant: Array [String(\"s\"), Object {\"a\": Number(4)}]");
  EXPECT_EQ(events[2], (std::map<std::string, std::string>{{"rtype", "s"}, {"ftype", "s"}}));
  EXPECT_EQ(events[3], (std::map<std::string, std::string>{{"rtype", "int8"}, {"ftype", "int8"}}));

  // Events are cleared so that only the second call's events are counted.
  sink.events.clear();
  ASSERT_TRUE(abi.encode_variant_(true, out, "opt[]", json_of("[1]")).ok());
  ASSERT_GE(sink.events.size(), 2u);
  // For opt[] the first event shows the whole text as rtype and the element opt as ftype, not yet
  // followed through its alias.
  EXPECT_EQ(sink.events[0].fields, (std::map<std::string, std::string>{{"rtype", "opt[]"}, {"ftype", "opt"}}));
}

// No event, span or error message of the encoder shows a private key.
TEST(ABIEncoder, PrivateKeysAreRedacted) {
  // keyed holds a private key as a plain field, inside an array, inside an optional and as a
  // variant alternative. holder puts keyed one level deeper, so redaction must reach nested
  // values.
  const ABI abi = build_abi(R"(
    "structs": [
      {"name": "keyed", "fields": [{"name": "owner", "type": "name"}, {"name": "key", "type": "private_key"},
                                   {"name": "keys", "type": "private_key[]"}, {"name": "maybe", "type": "private_key?"},
                                   {"name": "choice", "type": "k"}]},
      {"name": "holder", "fields": [{"name": "inner", "type": "keyed"}, {"name": "note", "type": "string"}]}
    ],
    "variants": [{"name": "k", "types": ["private_key", "string"]}])");
  const std::string key(test::kPrivateKey);
  const json::Value value = json_of(R"({"inner": {"owner": "alice", "key": ")" + key + R"(", "keys": [")" + key +
                                    R"("], "maybe": ")" + key + R"(", "choice": ["private_key", ")" + key +
                                    R"("]}, "note": "visible"})");
  pelk::test::CaptureSink sink;
  Bytes out;
  ASSERT_TRUE(abi.encode_variant_(true, out, "holder", value).ok());
  // all_text joins every captured event and span. A substring from inside the key is searched for
  // as well, so a message quoting only part of it would still be caught.
  const std::string shown = sink.all_text();
  EXPECT_EQ(shown.find(key), std::string::npos);
  EXPECT_EQ(shown.find(key.substr(7, 12)), std::string::npos);
  EXPECT_NE(shown.find("<redacted>"), std::string::npos);
  EXPECT_NE(shown.find("visible"), std::string::npos);
  EXPECT_NE(shown.find("alice"), std::string::npos);
  // The first span's object shows each key value as <redacted>, while other strings such as the
  // owner name and the note stay as given.
  EXPECT_EQ(sink.spans.front().fields.at("object"),
            "Object {\"inner\": Object {\"owner\": String(\"alice\"), \"key\": String(\"<redacted>\"), \"keys\": "
            "Array [String(\"<redacted>\")], \"maybe\": String(\"<redacted>\"), \"choice\": Array "
            "[String(\"private_key\"), String(\"<redacted>\")]}, \"note\": String(\"visible\")}");

  // A key in a value the type does not expect is hidden whole.
  struct ErrorCase {
    std::string_view type;
    std::string value;
    std::string_view message_start;
  };
  const std::string near_key = "\"" + key.substr(0, key.size() - 1) + "X\"";  // a typo: bad checksum
  // Each case puts key-like text where the type expects something else. The message must begin
  // with the expected redacted text, and neither the message nor the debug form may contain the
  // inside of the key.
  const ErrorCase kErrors[] = {
      {"private_key", near_key, "cannot convert variant to AntelopeValue: \"<redacted>\""},
      {"private_key[]", near_key, "cannot convert given variant \"<redacted>\" to Antelope type \"private_key[]\""},
      {"keyed", near_key, "encode error: unexpected input while encoding struct 'keyed': \"<redacted>\""},
      {"k", "[" + near_key + "]",
       "encode error: expected input to be an array of 2 elements while processing variant: \"<redacted>\""},
  };
  for (const ErrorCase& c : kErrors) {
    SCOPED_TRACE(c.type);
    Bytes ignored;
    auto r = abi.encode_variant_(true, ignored, c.type, json_of(c.value));
    ASSERT_FALSE(r.ok());
    const std::string message = full_error_message(r.error());
    EXPECT_TRUE(message.starts_with(c.message_start)) << message;
    EXPECT_EQ(message.find(key.substr(7, 12)), std::string::npos) << message;
    EXPECT_EQ(r.error().debug_string().find(key.substr(7, 12)), std::string::npos);
  }
}

}  // namespace
}  // namespace pelk::abi

namespace pelk::abi {
namespace {

// A private key given where a public key, a plain text or a variant's tag
// goes: no message, event or span shows it, in its WIF or its PVT_ text.
TEST(ABIEncoder, PrivateKeysInThePlaceOfOtherTextsAreRedacted) {
  const std::string wif = "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3";
  const std::string pvt(test::kPrivateKey);
  // Substrings from the middle of each key are searched for, so a message that quotes a key only
  // in part, or under another prefix, still fails the check.
  const std::string wif_part = wif.substr(10, 12);
  const std::string pvt_part = pvt.substr(10, 12);
  const std::shared_ptr<const ABI> eosio = get_abi("eosio").value();
  const ABI own = build_abi(R"("variants": [{"name": "pk", "types": ["public_key", "string"]}])");
  struct Case {
    const ABI& abi;
    std::string_view type;
    std::string value;
    std::string message;
  };
  // Every case runs once with the key in each of its two text forms.
  for (const std::string& key : {wif, pvt}) {
    const std::string newaccount = R"({"creator": "eosio", "name": "alice", "owner": {"threshold": 1, "keys":
        [{"key": ")" + key + R"(", "weight": 1}], "accounts": [], "waits": []}, "active": {"threshold": 1,
        "keys": [], "accounts": [], "waits": []}})";
    const std::string quoted = "\"" + key + "\"";
    // The key appears as an authority's public key inside newaccount, as a variant tag, as a
    // variant value, inside an object in the tag's place, alone in a too-short variant array, and
    // as the whole input for an array type.
    const Case cases[] = {
        {*eosio, "newaccount", newaccount, "cannot convert variant to AntelopeValue: \"<redacted>\""},
        {own, "pk", "[" + quoted + ", 1]", "encode error: specified type `<redacted>` is not valid within the variant 'pk'"},
        {own, "pk", "[\"public_key\", " + quoted + "]", "cannot convert variant to AntelopeValue: \"<redacted>\""},
        {own, "pk", "[{\"k\": " + quoted + "}, 1]",
         "encode error: expected variant typename to be a string: {\"k\":\"<redacted>\"}"},
        {own, "pk", "[" + quoted + "]",
         "encode error: expected input to be an array of 2 elements while processing variant: [\"<redacted>\"]"},
        {own, "public_key[]", quoted, "cannot convert given variant \"<redacted>\" to Antelope type \"public_key[]\""},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.value);
      pelk::test::CaptureSink sink;
      Bytes ignored;
      auto r = c.abi.encode_variant_(true, ignored, c.type, json_of(c.value));
      ASSERT_FALSE(r.ok());
      const std::string message = full_error_message(r.error());
      EXPECT_TRUE(message.starts_with(c.message)) << message;
      // The display message, the error's debug form and everything captured by the sink are each
      // searched for both key parts.
      for (const std::string& shown : {message, r.error().debug_string(), sink.all_text()}) {
        EXPECT_EQ(shown.find(wif_part), std::string::npos) << shown;
        EXPECT_EQ(shown.find(pvt_part), std::string::npos) << shown;
      }
    }
  }
}

}  // namespace
}  // namespace pelk::abi

namespace pelk::abi {
namespace {

// Names and types from the ABI or the call quote no private key given in
// their place, in messages and events, either way; a public key shows.
TEST(ABICoders, NamesAndTypesShowNoPrivateKey) {
  const std::string wif = "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3";
  const std::string pub(test::kPublicKey);
  // The text with each "KEY" replaced.
  const auto with = [](std::string text, const std::string& replacement) {
    for (std::size_t at = text.find("KEY"); at != std::string::npos; at = text.find("KEY", at + replacement.size())) {
      text.replace(at, 3, replacement);
    }
    return text;
  };
  // The ABI names a struct field and a variant with the key text, so both names built from the ABI
  // and type texts given at call time carry it.
  const std::string members = R"("structs": [{"name": "s", "fields": [{"name": "KEY", "type": "int8"}]}],
                                 "variants": [{"name": "KEY", "types": ["int8"]}])";
  enum class Way { Encode, Decode };
  struct Case {
    Way way;
    std::string type;
    std::string input;    // JSON to encode, or hex to decode
    std::string message;  // with a private key in the place of each "KEY"
  };
  const Case kCases[] = {
      {Way::Encode, "x KEY", "1", "encode error: unknown ABI type: `<redacted>`"},
      {Way::Decode, "x KEY", "01", "decode error: do not know how to deserialize type: <redacted>"},
      {Way::Encode, "KEY?[]", "[null]", "integrity error: invalid array nesting for type <redacted>"},
      {Way::Encode, "s", "{}", "encode error: missing field '<redacted>' in input object while processing struct 's'"},
      {Way::Decode, "s", "",
       "decode error: stream ended unexpectedly; unable to unpack field '<redacted>' of struct 's'"},
      {Way::Encode, "KEY[]", "5", "cannot convert given variant 5 to Antelope type \"<redacted>\""},
      {Way::Encode, "KEY", R"(["int16", 1])",
       "encode error: specified type `int16` is not valid within the variant '<redacted>'"},
      {Way::Decode, "KEY", "05", "decode error: deserialized invalid tag 5 for variant <redacted>"},
  };
  // The public key is the control case: its messages must quote it plainly and show no <redacted>.
  for (const std::string& key : {wif, std::string(test::kPrivateKey), pub}) {
    const ABI abi = test::build_abi(with(members, key));
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.type + " " + key);
      pelk::test::CaptureSink sink;
      const std::string type = with(c.type, key);
      // message holds encode_hex's or decode_text's result, chosen by the case's way; for every
      // case in this table that is the full error message.
      const std::string message = c.way == Way::Encode ? test::encode_hex(abi, type, test::json_of(c.input))
                                                       : test::decode_text(abi, type, c.input);
      if (key == pub) {
        EXPECT_NE(message.find(pub), std::string::npos) << message;
        EXPECT_EQ(message.find("<redacted>"), std::string::npos) << message;
        continue;
      }
      // For a private key the message must match exactly, and the captured events may not contain
      // the inside of the key.
      EXPECT_EQ(message, c.message);
      const std::string events = sink.all_text();
      EXPECT_EQ(events.find(key.substr(10, 12)), std::string::npos) << events;
    }
  }
}

}  // namespace
}  // namespace pelk::abi
