/*
 * Exercises the JSON writers. A Value tree, or any type with a `serialize` template, is walked as
 * a stream of writer calls (`begin_map`, `key`, `begin_seq`, scalars, `end_map`/`end_seq`). Each
 * writer renders that stream differently: compact text, pretty text, debug text, text cut at a
 * byte limit, or a rebuilt Value from `ValueBuilder`. `sample()` supplies one nested value holding
 * every kind, and several tests compare their output against it. Later tests check `Number` kinds,
 * map-like `Object` equality, texts held as borrowed or hex, and insertion through a
 * `MemberIndex`.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "pelk/json/member_index.hpp"
#include "pelk/json/writer.hpp"
#include "pelk/types/name.hpp"

namespace {

using pelk::json::Array;
using pelk::json::Number;
using pelk::json::Object;
using pelk::json::Value;

// Members are appended with `push_back` in list order, which is the order the writers emit them.
// The vector is taken by value so each Value can be moved out of it.
Object make_object(std::vector<std::pair<std::string, Value>> members) {
  Object object;
  for (auto& [key, value] : members) object.push_back(key, std::move(value));
  return object;
}

// A value with every kind, nested.
Value sample() {
  // Covers the largest u64, a negative int, a float, a bool, null, and empty arrays and objects
  // nested inside an array, so one value reaches every branch of each writer.
  return Value(make_object({
      {"name", Value("eosio")},
      {"n", Value(std::uint64_t{18446744073709551615u})},
      {"neg", Value(-5)},
      {"f", Value(250.5)},
      {"ok", Value(true)},
      {"none", Value()},
      {"list", Value(Array{Value(1), Value(Array{}), Value(Object{})})},
      {"inner", Value(make_object({{"k", Value("v")}}))},
  }));
}

TEST(JsonWriter, CompactText) {
  // The u64 maximum comes out digit for digit, so it is never passed through a double.
  EXPECT_EQ(pelk::json::to_string(sample()),
            R"({"name":"eosio","n":18446744073709551615,"neg":-5,"f":250.5,"ok":true,"none":null,)"
            R"("list":[1,[],{}],"inner":{"k":"v"}})");
  EXPECT_EQ(pelk::json::to_string(Value()), "null");
  EXPECT_EQ(pelk::json::to_string(Value(false)), "false");
  // The minimum is spelled as `-max - 1` because `-9223372036854775808` would negate a literal too
  // large for a signed 64-bit type.
  EXPECT_EQ(pelk::json::to_string(Value(std::int64_t{-9223372036854775807 - 1})), "-9223372036854775808");
}

TEST(JsonWriter, PrettyText) {
  // Pretty form indents two spaces per level, puts ": " after keys, and keeps empty containers as
  // "[]" and "{}" on the line of their parent.
  EXPECT_EQ(pelk::json::to_pretty_string(sample()),
            "{\n"
            "  \"name\": \"eosio\",\n"
            "  \"n\": 18446744073709551615,\n"
            "  \"neg\": -5,\n"
            "  \"f\": 250.5,\n"
            "  \"ok\": true,\n"
            "  \"none\": null,\n"
            "  \"list\": [\n"
            "    1,\n"
            "    [],\n"
            "    {}\n"
            "  ],\n"
            "  \"inner\": {\n"
            "    \"k\": \"v\"\n"
            "  }\n"
            "}");
  EXPECT_EQ(pelk::json::to_pretty_string(Value(Array{})), "[]");
  EXPECT_EQ(pelk::json::to_pretty_string(Value("x")), "\"x\"");
}

// The text a writer with a limit makes of value, and whether it was cut.
std::pair<std::string, bool> written_within(const Value& value, std::size_t limit,
                                            pelk::json::TextStyle style) {
  pelk::json::BoundedTextWriter writer(style, limit);
  value.serialize(writer);
  // `cut()` is read before `take()`, since `take` is called on an rvalue and leaves the writer
  // moved-from.
  const bool cut = writer.cut();
  return {std::move(writer).take(), cut};
}

TEST(JsonWriter, TextWithALimitIsCutThere) {
  using Style = pelk::json::TextStyle;
  for (const Style style : {Style::Compact, Style::Pretty}) {
    // A limit of `size_t(-1)` is the largest size, so this is the uncut text every shorter limit
    // is checked against.
    const std::string whole = written_within(sample(), static_cast<std::size_t>(-1), style).first;
    // Limits run from 0 to one past the full length, covering the empty cut, every prefix, the
    // exact fit and an overshoot.
    for (std::size_t limit = 0; limit <= whole.size() + 1; ++limit) {
      SCOPED_TRACE(limit);
      const auto [text, cut] = written_within(sample(), limit, style);
      EXPECT_EQ(text, whole.substr(0, limit));
      // At `limit == whole.size()` the text fits exactly, so it is not reported as cut.
      EXPECT_EQ(cut, limit < whole.size());
    }
  }
}

TEST(JsonWriter, TextWithALimitEndsAtAWholeCharacter) {
  using Style = pelk::json::TextStyle;
  const Value text("a\xc3\xa9\xe2\x82\xac");  // "a", then 2 and 3 bytes
  // The opening quote plus "a" take 2 bytes. Limit 3 would split the 2-byte character, so it stops
  // at 2. Limit 4 fits it, and 5 and 6 would split the 3-byte one. Limit 7 still lacks the closing
  // quote, so every case here is cut.
  const std::pair<std::size_t, std::string> cases[] = {
      {2, "\"a"}, {3, "\"a"}, {4, "\"a\xc3\xa9"}, {5, "\"a\xc3\xa9"}, {6, "\"a\xc3\xa9"},
      {7, "\"a\xc3\xa9\xe2\x82\xac"},
  };
  for (const auto& [limit, expected] : cases) {
    SCOPED_TRACE(limit);
    EXPECT_EQ(written_within(text, limit, Style::Compact), std::make_pair(expected, true));
  }
  // Eight bytes hold both quotes and all five text bytes, so the text is whole and not cut.
  EXPECT_EQ(written_within(text, 8, Style::Compact), std::make_pair(pelk::json::to_string(text), false));
}

// A long string is quoted only as far as the limit: the text never grows
// much past it, here for 10 MB of characters that take two bytes each.
TEST(JsonWriter, TextWithALimitNeverHoldsALongStringWhole) {
  pelk::json::BoundedTextWriter writer(pelk::json::TextStyle::Pretty, 100);
  Value(Array{Value(std::string(10'000'000, '\n')), Value(1)}).serialize(writer);
  EXPECT_TRUE(writer.cut());
  const std::string text = std::move(writer).take();
  std::string escapes;
  for (int i = 0; i < 47; ++i) escapes += "\\n";
  // "[\n  \"" is 5 bytes and each newline escapes to 2, so 47 escapes reach 99 bytes. The last
  // byte holds only the backslash of the 48th. An escape may be split, unlike a multibyte
  // character.
  EXPECT_EQ(text, "[\n  \"" + escapes + "\\");
  // A small capacity shows the 20 MB escaped form was never built in full.
  EXPECT_LT(text.capacity(), 1000u);
}

// Bytes written as hex are cut at the limit like any text, without their
// whole hex being made first.
TEST(JsonWriter, TextWithALimitWritesOnlyTheHexThatFits) {
  const Value bytes(pelk::json::String::hex_of(std::vector<std::uint8_t>(5'000'000, 0xab)));
  pelk::json::BoundedTextWriter writer(pelk::json::TextStyle::Compact, 8);
  Value(Array{bytes, Value(1)}).serialize(writer);
  EXPECT_TRUE(writer.cut());
  const std::string text = std::move(writer).take();
  // "[" and the quote take 2 of the 8 bytes, leaving room for 6 hex digits, i.e. three bytes'
  // worth.
  EXPECT_EQ(text, "[\"ababab");
  EXPECT_LT(text.capacity(), 1000u);
}

TEST(JsonWriter, DebugText) {
  EXPECT_EQ(pelk::json::to_debug_string(sample()),
            R"(Object {"name": String("eosio"), "n": Number(18446744073709551615), "neg": Number(-5), )"
            R"("f": Number(250.5), "ok": Bool(true), "none": Null, )"
            R"("list": Array [Number(1), Array [], Object {}], "inner": Object {"k": String("v")}})");
  using namespace std::string_view_literals;
  EXPECT_EQ(pelk::json::to_debug_string(Value("a\"b\\c\td\re\nf\0g\x01h\x7f"
                                              "\xc3\xa9"
                                              "\xe2\x80\x8b"sv)),
            "String(\"a\\\"b\\\\c\\td\\re\\nf\\0g\\u{1}h\\u{7f}\xc3\xa9\\u{200b}\")");
  // Debug text of a large float uses exponent form.
  EXPECT_EQ(pelk::json::to_debug_string(Value(1e20)), "Number(1e+20)");
}

TEST(JsonWriter, DebugTextOverSeveralLines) {
  // Debug pretty form indents four spaces and puts a comma after every element, the last one
  // included.
  EXPECT_EQ(pelk::json::to_debug_pretty_string(sample()),
            "Object {\n"
            "    \"name\": String(\"eosio\"),\n"
            "    \"n\": Number(18446744073709551615),\n"
            "    \"neg\": Number(-5),\n"
            "    \"f\": Number(250.5),\n"
            "    \"ok\": Bool(true),\n"
            "    \"none\": Null,\n"
            "    \"list\": Array [\n"
            "        Number(1),\n"
            "        Array [],\n"
            "        Object {},\n"
            "    ],\n"
            "    \"inner\": Object {\n"
            "        \"k\": String(\"v\"),\n"
            "    },\n"
            "}");
  EXPECT_EQ(pelk::json::to_debug_pretty_string(Value(Array{})), "Array []");
  EXPECT_EQ(pelk::json::to_debug_pretty_string(Value("x\n")), "String(\"x\\n\")");
}

TEST(JsonWriter, StringEscapes) {
  struct Case {
    std::string_view text;
    std::string_view json;
  };
  const Case kCases[] = {
      {"plain", R"("plain")"},
      {"quote\" backslash\\", R"("quote\" backslash\\")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string_view("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      // DEL, non-ASCII text and slashes pass as they are.
      {"\x7f/\xc3\xa9\xf0\x9f\x98\x80", "\"\x7f/\xc3\xa9\xf0\x9f\x98\x80\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(pelk::json::to_string(Value(c.text)), c.json);
  }
  // Keys are escaped the same way.
  EXPECT_EQ(pelk::json::to_string(Value(make_object({{"a\"\n", Value(1)}}))), R"({"a\"\n":1})");
}

TEST(JsonWriter, FloatText) {
  struct Case {
    double value;
    std::string_view compact;
  };
  // Integral values keep ".0". Digits are the shortest that round-trip (0.30000000000000004). 1e15
  // is still plain but 1e16 switches to exponent form, and likewise 0.00001 is plain while 1e-6 is
  // not. Exponents carry a sign and no leading zeros.
  const Case kCases[] = {
      {1.0, "1.0"},
      {0.001, "0.001"},
      {250.5, "250.5"},
      {-1.5, "-1.5"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.1, "0.1"},
      {0.30000000000000004, "0.30000000000000004"},
      {1e15, "1000000000000000.0"},
      {123456789012345.6, "123456789012345.6"},
      {1e16, "1e+16"},
      {1e20, "1e+20"},
      {1.5e20, "1.5e+20"},
      {1180591620717411303424.0, "1.1805916207174113e+21"},
      {0.00001, "0.00001"},
      {0.000012345, "0.000012345"},
      {1.5e-7, "1.5e-7"},
      {1e-6, "1e-6"},
      {-2.5e-300, "-2.5e-300"},
      {1e300, "1e+300"},
      {1.25e-10, "1.25e-10"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.compact);
    EXPECT_EQ(pelk::json::to_string(Value(c.value)), c.compact);
  }
}

TEST(JsonWriter, NonFiniteFloatsHaveNoJsonForm) {
  // A non-finite float becomes null as soon as it is made a Value, whether built directly or
  // through `Number::from_f64`.
  EXPECT_TRUE(Value(std::nan("")).is_null());
  EXPECT_TRUE(Value(Number::from_f64(std::numeric_limits<double>::infinity())).is_null());
  pelk::json::TextWriter writer;
  // The raw writer also writes null for non-finite floats, so the output stays valid JSON.
  writer.begin_seq(2);
  writer.float64(-std::numeric_limits<double>::infinity());
  writer.float64(std::nan(""));
  writer.end_seq();
  EXPECT_EQ(writer.text(), "[null,null]");
}

// A type written through the generic serialization interface, with every
// shape the interface offers.
struct Sample {
  pelk::Name account{0x5530ea0000000000};
  std::vector<std::uint32_t> amounts{1, 2};
  std::optional<std::string> memo;
  std::pair<std::string, std::int64_t> pair{"k", -1};
  double ratio = 0.5;
  bool flag = true;

  template <class W>
  void serialize(W& w) const {
    // The count given to `begin_map` matches the six members written below.
    w.begin_map(6);
    pelk::serialize_member(w, "account", account);
    pelk::serialize_member(w, "amounts", amounts);
    pelk::serialize_member(w, "memo", memo);
    pelk::serialize_member(w, "pair", pair);
    pelk::serialize_member(w, "ratio", ratio);
    pelk::serialize_member(w, "flag", flag);
    w.end_map();
  }
};

TEST(JsonWriter, GenericWriters) {
  const Sample s;
  const std::string compact = R"({"account":"eosio","amounts":[1,2],"memo":null,"pair":["k",-1],"ratio":0.5,"flag":true})";
  // An empty optional writes null, a pair writes a two-element array, and a Name writes as a
  // string.
  EXPECT_EQ(pelk::json::to_json_string(s), compact);
  EXPECT_EQ(pelk::json::to_json_pretty_string(s),
            "{\n  \"account\": \"eosio\",\n  \"amounts\": [\n    1,\n    2\n  ],\n  \"memo\": null,\n"
            "  \"pair\": [\n    \"k\",\n    -1\n  ],\n  \"ratio\": 0.5,\n  \"flag\": true\n}");
  const Value built = pelk::json::to_value(s);
  EXPECT_EQ(pelk::json::to_string(built), compact);
  ASSERT_TRUE(built.is_object());
  // `find` returns a pointer into the built object, so its result is dereferenced directly once
  // the key is known to exist.
  EXPECT_EQ(built.as_object()->find("amounts")->as_array()->at(1), Value(2));

  EXPECT_EQ(pelk::json::to_json_string(pelk::Name(0x5530ea0000000000)), "\"eosio\"");
  EXPECT_EQ(pelk::json::to_value(pelk::Name(0x5530ea0000000000)), Value("eosio"));
  EXPECT_EQ(pelk::json::to_value(std::vector<int>{}), Value(Array{}));
  // Containers nest in any order.
  EXPECT_EQ(pelk::json::to_json_string(std::optional<std::vector<int>>{{1, 2}}), "[1,2]");
  EXPECT_EQ(pelk::json::to_json_string(std::vector<std::optional<int>>{1, std::nullopt}), "[1,null]");
  EXPECT_EQ(pelk::json::to_json_string(std::vector<std::pair<int, std::vector<int>>>{{1, {2}}}), "[[1,[2]]]");
  // A Value goes through the writers unchanged.
  EXPECT_EQ(pelk::json::to_value(sample()), sample());
}

TEST(JsonWriter, BuilderRepeatedKeyKeepsItsPlace) {
  pelk::json::ValueBuilder b;
  // Three keys are announced but only two are distinct. The repeated "a" replaces the earlier
  // value yet keeps its first position.
  b.begin_map(3);
  b.key("a");
  b.uint64(1);
  b.key("b");
  b.begin_seq(0);
  b.end_seq();
  b.key("a");
  b.string("again");
  b.end_map();
  EXPECT_EQ(pelk::json::to_string(std::move(b).take()), R"({"a":"again","b":[]})");
}

TEST(JsonValue, NumbersKeepTheirKinds) {
  // Integers compare by value across signedness, but a float never equals an integer of the same
  // value.
  EXPECT_EQ(Number::from_i64(5), Number::from_u64(5));
  EXPECT_NE(Number::from_u64(5), Number::from_f64(5.0));
  EXPECT_EQ(Number::from_i64(-1).as_u64(), std::nullopt);
  EXPECT_EQ(Number::from_i64(-1).as_i64(), -1);
  // 2^63 fits a u64 but not an i64, so `as_i64` refuses it.
  EXPECT_EQ(Number::from_u64(9223372036854775808u).as_i64(), std::nullopt);
  EXPECT_EQ(Number::from_u64(9223372036854775808u).as_u64(), 9223372036854775808u);
  EXPECT_EQ(Number::from_f64(2.0).as_u64(), std::nullopt);
  EXPECT_EQ(Number::from_i64(-3).as_f64(), -3.0);
}

TEST(JsonValue, ObjectsCompareAsMaps) {
  // Equality ignores member order but not member count or keys.
  Object a = make_object({{"x", Value(1)}, {"y", Value(2)}});
  const Object b = make_object({{"y", Value(2)}, {"x", Value(1)}});
  EXPECT_EQ(a, b);
  EXPECT_NE(a, make_object({{"x", Value(1)}}));
  EXPECT_NE(a, make_object({{"x", Value(1)}, {"z", Value(2)}}));
  // `insert` replaces an existing key in place and appends a new one at the end.
  a.insert("x", Value("new"));
  a.insert("z", Value());
  EXPECT_EQ(pelk::json::to_string(Value(a)), R"({"x":"new","y":2,"z":null})");
  EXPECT_EQ(a.find("missing"), nullptr);
}

// A borrowed text and byte data given as bytes are texts like any other: in
// kind, equality and written form. A copy owns its text, so that it outlives
// the text it was borrowed from.
TEST(JsonValue, TextsHeldEveryWayAreTextsAlike) {
  std::string source = "a borrowed text";
  const Value borrowed(pelk::json::String::borrowed(source));
  const Value hex(pelk::json::String::hex_of({0xab, 0x01, 0xff}));
  for (const Value* text : {&borrowed, &hex}) EXPECT_EQ(text->kind(), Value::Kind::String);
  EXPECT_EQ(borrowed, Value("a borrowed text"));
  EXPECT_EQ(*hex.as_string(), "ab01ff");
  EXPECT_EQ(hex, Value("ab01ff"));
  // Hex digits are lowercase, and text comparison is case-sensitive.
  EXPECT_NE(hex, Value("AB01FF"));
  EXPECT_NE(borrowed, hex);
  EXPECT_EQ(pelk::json::to_string(borrowed), R"("a borrowed text")");
  EXPECT_EQ(pelk::json::to_string(hex), R"("ab01ff")");

  // Values in an Array follow the same ownership rules: a copied Array owns texts that were
  // borrowed in the original.
  Array items;
  items.emplace_back(pelk::json::String::borrowed(source));
  const Value copy = borrowed;
  const Array copied_items = items;
  source[0] = 'A';
  EXPECT_EQ(*borrowed.as_string(), "A borrowed text");
  EXPECT_EQ(*copy.as_string(), "a borrowed text");
  EXPECT_EQ(*copied_items[0].as_string(), "a borrowed text");
}

// Inserting through an index gives what inserting one by one gives: the
// index catches up with members appended without it, and stays right as it
// grows past its scan and its first tables.
TEST(JsonValue, InsertingThroughAnIndexKeepsFirstPlacesAndLastValues) {
  // Sizes are chosen so the index grows through several stages, per the comment above.
  for (const int size : {5, 17, 3000}) {
    SCOPED_TRACE(size);
    Object plain;
    Object indexed;
    pelk::json::MemberIndex index;
    for (int i = 0; i < size; ++i) {
      // The first half use distinct keys. Later keys come from a multiplied index modulo size and
      // can repeat earlier ones. For size 5, i=4 gives (4*7919)%5 = 1, so "k1" repeats.
      const std::string key = "k" + std::to_string(i < size / 2 ? i : (i * 7919) % size);
      // The first quarter is appended without the index, so the index must catch up with those
      // members. For size 5 that is only i=0.
      if (i < size / 4) {
        plain.push_back(key, Value(i));
        indexed.push_back(key, Value(i));
      } else {
        plain.insert(key, Value(i));
        indexed.insert(std::string_view(key), Value(i), index);
      }
    }
    // The written text is compared because it shows member order, which `Object` equality ignores.
    EXPECT_EQ(pelk::json::to_string(Value(indexed)), pelk::json::to_string(Value(plain)));
  }
}

}  // namespace
