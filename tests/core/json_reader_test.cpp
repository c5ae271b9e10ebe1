/*
 * Tests the JSON parser and the typed record reader by turning each result into one string: either
 * "ok: " plus the compact rewrite, or the full error message with its line and column. Tables of
 * cases then compare whole outcomes at once. Small record types get Deserialize specializations
 * built from read_record with required and defaulted members. They are read from text, where
 * errors carry positions, and from a parsed Value, where they carry none. Later tests cover names,
 * hex bytes, unsigned ranges and the wording used for unexpected values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pelk/json/reader.hpp"
#include "pelk/json/record.hpp"
#include "pelk/json/writer.hpp"
#include "pelk/types/name.hpp"

namespace {

using pelk::full_error_message;
using pelk::json::JsonError;
using pelk::json::Number;
using pelk::json::Value;

// A successful parse also checks the writer's compact form, so one expected string covers both
// whether parsing succeeded and what value was built.
std::string error_of(std::string_view text) {
  auto r = pelk::json::parse(text);
  if (r.ok()) return "ok: " + pelk::json::to_string(*r);
  return full_error_message(r.error());
}

// Every syntax message, with the position it is reported at.
TEST(JsonParse, SyntaxErrors) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  // Columns in these messages are counted in bytes of the current line read so far. At end of
  // input the column is the input's length: "" gives 0, "   " gives 3, "[1" gives 2. An offending
  // byte is counted itself: in {"a":1 "b":2} the second quote is byte 8. An exponent overflow
  // stops at the tenth exponent digit, since nine nines still fit: in "1e99999999999" that is byte
  // 2+10 = 12.
  const Case kCases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"[ ", "EOF while parsing a list at line 1 column 2"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {R"({"a")", "EOF while parsing an object at line 1 column 4"},
      {R"({"a":)", "EOF while parsing a value at line 1 column 5"},
      {R"({"a":1)", "EOF while parsing an object at line 1 column 6"},
      {R"("abc)", "EOF while parsing a string at line 1 column 4"},
      {R"("\)", "EOF while parsing a string at line 1 column 2"},
      {R"("\u12)", "EOF while parsing a string at line 1 column 5"},
      {R"("\uD800)", "EOF while parsing a string at line 1 column 7"},
      {R"({"a" 1})", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
      {R"({"a":1 1)", "expected `,` or `}` at line 1 column 8"},
      {R"({"a":1,)", "EOF while parsing a value at line 1 column 7"},
      {R"({ "a")", "EOF while parsing an object at line 1 column 5"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulx", "expected ident at line 1 column 4"},
      {"trUe", "expected ident at line 1 column 3"},
      {"[fals]", "expected ident at line 1 column 6"},
      {"x", "expected value at line 1 column 1"},
      {"[1,,2]", "expected value at line 1 column 4"},
      {"]", "expected value at line 1 column 1"},
      {R"("\x")", "invalid escape at line 1 column 3"},
      {R"("\u12G4")", "invalid escape at line 1 column 7"},
      {"01", "invalid number at line 1 column 2"},
      {"-x", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.x", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"1e+", "EOF while parsing a value at line 1 column 3"},
      {"1.e1", "invalid number at line 1 column 3"},
      {"+", "expected value at line 1 column 1"},
      {".0", "expected value at line 1 column 1"},
      {"0x80", "trailing characters at line 1 column 2"},
      {"1e309", "number out of range at line 1 column 5"},
      {"100e777777777777777777777777777", "number out of range at line 1 column 14"},
      {"-100e777777777777777777777777777", "number out of range at line 1 column 15"},
      {"[-1.5e400]", "number out of range at line 1 column 9"},
      // An exponent past 32 bits is refused at the digit that overflows.
      {"1e99999999999", "number out of range at line 1 column 12"},
      {R"("\uDC00")", "lone leading surrogate in hex escape at line 1 column 7"},
      {R"("\uD800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
      {R"("\uD800")", "unexpected end of hex escape at line 1 column 8"},
      {R"("\uD800\n")", "unexpected end of hex escape at line 1 column 9"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
      {"\"\xc3\xa9\xe2\x82\"", "invalid unicode code point at line 1 column 6"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {R"({"a":1,2})", "key must be a string at line 1 column 8"},
      {R"({"a":1,})", "trailing comma at line 1 column 8"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"{} {}", "trailing characters at line 1 column 4"},
      {"[]a", "trailing characters at line 1 column 3"},
      // Lines count line feeds; columns count bytes.
      {"[\n1,\n2 x]", "expected `,` or `]` at line 3 column 3"},
      {"[\"\xc3\xa9\" x]", "expected `,` or `]` at line 1 column 7"},
      // A byte looked at ahead that is itself a line feed starts the next line.
      {"1.\n", "invalid number at line 2 column 0"},
  };
  // The trace names the input in any failure, since many cases share one expectation.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(error_of(c.text), c.error);
  }
}

// Strings long enough for the scans that look at many bytes at once: what
// ends a plain run reads the same wherever it falls, and only the run's own
// bytes are checked as UTF-8.
TEST(JsonParse, StringRunsOfEveryLength) {
  const std::string tail(24, 'z');
  // k from 0 to 39 puts the byte that ends or breaks a run at each offset among the first 40 bytes
  // of the string.
  for (std::size_t k = 0; k < 40; ++k) {
    SCOPED_TRACE(k);
    const std::string run(k, 'a');
    const std::string quoted = "\"" + run + "\"";
    // The 24 spaces after the string are trailing whitespace and must not change the result.
    EXPECT_EQ(error_of(quoted + std::string(24, ' ')), "ok: " + quoted);
    EXPECT_EQ(error_of("[" + quoted + ",\"\xc3\xa9" + tail + "\"]"), "ok: [" + quoted + ",\"\xc3\xa9" + tail + "\"]");
    EXPECT_EQ(error_of("\"" + run + "\\n" + tail + "\""), "ok: \"" + run + "\\n" + tail + "\"");
    EXPECT_EQ(error_of("\"" + run + "\xc3\xa9" + tail + "\""), "ok: \"" + run + "\xc3\xa9" + tail + "\"");
    // The opening quote is byte 1 and the run fills bytes 2 to k+1, so the control byte is byte
    // k+2.
    EXPECT_EQ(error_of("\"" + run + "\x01" + tail + "\""),
              "control character (\\u0000-\\u001F) found while parsing a string at line 1 column " +
                  std::to_string(k + 2));
    // A bad byte inside the run is reported only at the closing quote: 1 for the quote, k for the
    // run, 1 for 0xFF, 24 for the tail, then the quote at k+27.
    EXPECT_EQ(error_of("\"" + run + "\xff" + tail + "\""),
              "invalid unicode code point at line 1 column " + std::to_string(k + 27));
    // With 0xFF right before the closing quote, the report lands on that quote at k+3. The 24
    // spaces after it are not checked as part of the run.
    EXPECT_EQ(error_of("\"" + run + "\xff\"" + std::string(24, ' ')),
              "invalid unicode code point at line 1 column " + std::to_string(k + 3));
    // The input is 1+k+24 bytes long, and end of input is reported at that length.
    EXPECT_EQ(error_of("\"" + run + tail), "EOF while parsing a string at line 1 column " + std::to_string(k + 25));
  }
}

TEST(JsonParse, Values) {
  struct Case {
    std::string_view text;
    std::string_view compact;
  };
  const Case kCases[] = {
      {" \t\r\n null \n", "null"},
      {"true", "true"},
      {"[false,null,{}]", "[false,null,{}]"},
      {R"({ "a" : [ 1 , -2 , 3.5 ] , "b" : { } })", R"({"a":[1,-2,3.5],"b":{}})"},
      {R"("\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00")", R"("\"\\/\b\f\n\r\t)"
                                                  "\xc3\xa9\xf0\x9f\x98\x80\""},
      {"\"\xc3\xa9 raw\"", "\"\xc3\xa9 raw\""},
      // Repeated keys: the last value, in the first place.
      {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
      {R"({"a\u0062":1,"ab":2})", R"({"ab":2})"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(error_of(c.text), "ok: " + std::string(c.compact));
  }
}

TEST(JsonParse, Numbers) {
  struct Case {
    std::string_view text;
    Number number;
  };
  // Integers stay exact while they fit u64 or i64; anything else becomes a double. An exponent
  // overflow with a zero mantissa ("0e99999999999") gives 0.0, while "1e99999999999" is out of
  // range.
  const Case kCases[] = {
      {"0", Number::from_u64(0)},
      {"18446744073709551615", Number::from_u64(18446744073709551615u)},
      {"-1", Number::from_i64(-1)},
      {"-9223372036854775808", Number::from_i64(-9223372036854775807 - 1)},
      // Past the 64-bit ranges, and "-0", numbers are doubles.
      {"-9223372036854775809", Number::from_f64(-9223372036854775809.0)},
      {"18446744073709551616", Number::from_f64(18446744073709551616.0)},
      {"-0", Number::from_f64(-0.0)},
      {"1.5", Number::from_f64(1.5)},
      {"1E2", Number::from_f64(100.0)},
      {"2.5e-3", Number::from_f64(0.0025)},
      {"0.1", Number::from_f64(0.1)},
      {"123456789012345678901234567890", Number::from_f64(1.2345678901234568e29)},
      {"1.7976931348623157e308", Number::from_f64(1.7976931348623157e308)},
      {"5e-324", Number::from_f64(5e-324)},
      // Too small to hold is zero, not an error.
      {"1e-400", Number::from_f64(0.0)},
      {"-1e-99999999999", Number::from_f64(-0.0)},
      {"0e99999999999", Number::from_f64(0.0)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    auto r = pelk::json::parse(c.text);
    ASSERT_TRUE(r.ok()) << full_error_message(r.error());
    ASSERT_TRUE(r->is_number());
    EXPECT_EQ(*r->as_number(), c.number);
    // Checked apart from equality so that -0.0 and 0.0 are told apart, as in the "-0" and
    // "-1e-99999999999" cases.
    EXPECT_EQ(std::signbit(r->as_number()->as_f64()), std::signbit(c.number.as_f64()));
  }
}

TEST(JsonParse, ManyMembersKeepOrderAndReplaceRepeatedKeys) {
  std::string text = "{";
  std::string expected = "{";
  // 40 keys k0 to k39. k3 and k30 appear again at the end with 100 and 300. They must keep their
  // first places, which leaves 40 members out of 42 written.
  for (int i = 0; i < 40; ++i) {
    text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    expected += "\"k" + std::to_string(i) + "\":" + std::to_string(i == 3 ? 100 : i == 30 ? 300 : i) + ",";
  }
  text += R"("k3":100,"k30":300})";
  // Both strings were built with a trailing comma; expected gets its brace in its place.
  expected.back() = '}';
  EXPECT_EQ(error_of(text), "ok: " + expected);
}

TEST(JsonParse, NestingLimit) {
  // Depth 127 parses. The 128th '[' is refused at its own byte, column 128, and a 100000-byte
  // input fails there too, without reading on. Each object level "{\"a\":" is 5 bytes, so the
  // 128th '{' sits at 127*5+1 = 636.
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(pelk::json::parse(nested(127)).ok());
  EXPECT_EQ(error_of(nested(128)), "recursion limit exceeded at line 1 column 128");
  EXPECT_EQ(error_of(std::string(100000, '[')), "recursion limit exceeded at line 1 column 128");
  std::string objects;
  for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
  EXPECT_EQ(error_of(objects), "recursion limit exceeded at line 1 column 636");
}

TEST(JsonParse, RoundTripsThroughTheWriter) {
  const std::string text =
      R"({"s":"a\"\\\n\u0001","n":[0,18446744073709551615,-9223372036854775808,1.5,-0.0,1e+300,1e-7],)"
      R"("o":{"x":{"y":[[],{}]}},"b":[true,false,null]})";
  auto first = pelk::json::parse(text);
  ASSERT_TRUE(first.ok()) << full_error_message(first.error());
  EXPECT_EQ(pelk::json::to_string(*first), text);
  auto second = pelk::json::parse(pelk::json::to_pretty_string(*first));
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*second, *first);
}

// ---------------------------------------------------------------------------
// Typed reading: small records shaped like those of an ABI definition.

struct Field {
  std::string name;
  std::string type_;
};

struct Table {
  pelk::Name name;
  std::string type_;
  std::string index_type;
  std::vector<std::string> key_names;
  std::vector<std::string> key_types;
};

struct Code {
  std::uint64_t error_code = 0;
  std::string error_msg;
};

struct Doc {
  std::string version;
  std::vector<Field> fields;
  std::vector<Table> tables;
  std::vector<Code> codes;
};

}  // namespace

template <>
struct pelk::json::Deserialize<Field> {
  static Result<Field, JsonError> read(Deserializer& de) {
    // The name "Field" appears in messages such as "expected struct Field with 2 elements". Both
    // members are required, so the positional form needs both. The JSON key "type" fills type_.
    return read_record<Field>(de, "Field", required("name", &Field::name), required("type", &Field::type_));
  }
};

template <>
struct pelk::json::Deserialize<Table> {
  static Result<Table, JsonError> read(Deserializer& de) {
    // Members are listed in positional order. name is a pelk::Name, read through the name parser.
    // From text, that parser accepts only a string without escapes, unlike the plain string
    // members.
    return read_record<Table>(de, "Table", required("name", &Table::name), required("type", &Table::type_),
                              defaulted("index_type", &Table::index_type), required("key_names", &Table::key_names),
                              defaulted("key_types", &Table::key_types));
  }
};

template <>
struct pelk::json::Deserialize<Code> {
  static Result<Code, JsonError> read(Deserializer& de) {
    return read_record<Code>(de, "Code", required("error_code", &Code::error_code),
                             required("error_msg", &Code::error_msg));
  }
};

template <>
struct pelk::json::Deserialize<Doc> {
  static Result<Doc, JsonError> read(Deserializer& de) {
    // Only version is required, so {} fails on it. A positional ["v"] reads, with the other three
    // members left at their defaults.
    return read_record<Doc>(de, "Doc", required("version", &Doc::version), defaulted("fields", &Doc::fields),
                            defaulted("tables", &Doc::tables), defaulted("codes", &Doc::codes));
  }
};

namespace {

// A short text of what was read, to compare whole results at once.
std::string summary(const Doc& doc) {
  // A table prints name:type:index_type:key_names count:key_types count, e.g.
  // "table(accounts:account:i64:0:0)".
  std::string out = "version=" + doc.version;
  for (const Field& f : doc.fields) out += " field(" + f.name + ":" + f.type_ + ")";
  for (const Table& t : doc.tables) {
    out += " table(" + t.name.to_string() + ":" + t.type_ + ":" + t.index_type + ":" +
           std::to_string(t.key_names.size()) + ":" + std::to_string(t.key_types.size()) + ")";
  }
  for (const Code& c : doc.codes) out += " code(" + std::to_string(c.error_code) + ":" + c.error_msg + ")";
  return out;
}

std::string read_doc(std::string_view text) {
  auto r = pelk::json::from_str<Doc>(text);
  if (!r.ok()) return full_error_message(r.error());
  return summary(*r);
}

TEST(JsonRecord, ReadsFromText) {
  struct Case {
    std::string_view text;
    std::string_view result;
  };
  const Case kCases[] = {
      // Shapes that read.
      {R"({"version":"v"})", "version=v"},
      {R"(["v"])", "version=v"},
      {R"( {"version":"v"} )"
       "\n\t",
       "version=v"},
      {R"({"fields":[{"type":"t","name":"n"},["a","b"]],"version":"v"})", "version=v field(n:t) field(a:b)"},
      {R"({"vers\u0069on":"v"})", "version=v"},
      {R"({"version":"v","tables":[["accounts","account","i64",[]]]})", "version=v table(accounts:account:i64:0:0)"},
      {R"({"version":"v","tables":[{"name":"eosio","type":"t","key_names":["a"]}]})",
       "version=v table(eosio:t::1:0)"},
      {R"({"version":"v","codes":[{"error_code":18446744073709551615,"error_msg":"m"}]})",
       "version=v code(18446744073709551615:m)"},
      // A text member decodes escapes.
      {R"({"version":"v","fields":[{"name":"\u0074ransfer","type":"a\nb"}]})", "version=v field(transfer:a\nb)"},
      // Unknown keys are skipped at every level, whatever their value, and may repeat.
      {R"({"x":1,"abi_extensions":[[{"x":[1,{"y":null}]}]],"version":"v","x":"again",)"
       R"("fields":[{"name":"a","type":"b","extra":{"deep":[true,false,-1.5e999,"s\n\uDC00",{}]}}]})",
       "version=v field(a:b)"},

      // Failures of the whole document.
      {"", "EOF while parsing a value at line 1 column 0"},
      {"{}", "missing field `version` at line 1 column 2"},
      {"{\n}\n", "missing field `version` at line 2 column 1"},
      {"null", "invalid type: null, expected struct Doc at line 1 column 4"},
      {"\"v\"", "invalid type: string \"v\", expected struct Doc at line 1 column 3"},
      {"-1.5", "invalid type: floating point `-1.5`, expected struct Doc at line 1 column 4"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"[]", "invalid length 0, expected struct Doc with 4 elements at line 1 column 2"},
      {R"(["v", [], [], [], []])", "trailing characters at line 1 column 19"},
      {R"(["v", [], [], [],])", "trailing comma at line 1 column 18"},
      {R"(["v",])", "trailing comma at line 1 column 6"},
      {R"({"version":"a","version":"b"})", "duplicate field `version` at line 1 column 24"},
      {R"({"version":"a","version" :"b"})", "duplicate field `version` at line 1 column 25"},
      {R"({"version": "v"} x)", "trailing characters at line 1 column 18"},
      {R"({"version":"v",})", "trailing comma at line 1 column 16"},
      {R"({"version":"v")", "EOF while parsing an object at line 1 column 14"},

      // Member values.
      {R"({"version":"v","fields":null})", "invalid type: null, expected a sequence at line 1 column 28"},
      {R"({"version":"v","fields":{}})", "invalid type: map, expected a sequence at line 1 column 24"},
      {R"({"version":5})", "invalid type: integer `5`, expected a string at line 1 column 12"},
      {R"({"version":["v"]})", "invalid type: sequence, expected a string at line 1 column 11"},
      {R"({"version":"v","fields":[5]})", "invalid type: integer `5`, expected struct Field at line 1 column 26"},
      {R"({"version":"v","fields":[{"name":"a"}]})", "missing field `type` at line 1 column 37"},
      {R"({"version":"v","fields":[["a"]]})",
       "invalid length 1, expected struct Field with 2 elements at line 1 column 30"},
      {R"({"version":"v","tables":[["accounts","account"]]})",
       "invalid length 3, expected struct Table with 5 elements at line 1 column 47"},
      {R"({"version":"v","tables":[{"name":"a","type":"t"}]})", "missing field `key_names` at line 1 column 48"},

      // Names: a borrowed string given to the name parser.
      {R"({"version":"v","tables":[{"name":"\u0074ransfer","type":"t","key_names":[]}]})",
       "invalid type: string \"transfer\", expected a borrowed string at line 1 column 48"},
      {R"({"version":"v","tables":[{"name":5,"type":"t","key_names":[]}]})",
       "invalid type: integer `5`, expected a borrowed string at line 1 column 34"},
      // A check of the member's own is placed after the whitespace and the
      // closing brace that follow.
      {R"({"version":"v","tables":[{"type":"t","key_names":[],"name":"Transfer" }]})",
       "Name not properly normalized (given name: \"Transfer\", normalized: \".ransfer\") at line 1 column 71"},
      {R"({"version":"v","tables":[{"name":"abcdefghijklmn","type":"t","key_names":[]}]})",
       "Name is longer than 13 characters: \"abcdefghijklmn\" at line 1 column 49"},
      // In positional form the separator of the next element is stepped over.
      {R"({"version":"v","tables":[["Bad", "t", "", []]]})",
       "Name not properly normalized (given name: \"Bad\", normalized: \".ad\") at line 1 column 33"},

      // Unsigned 64-bit members.
      {R"({"version":"v","codes":[{"error_code":-1,"error_msg":"m"}]})",
       "invalid value: integer `-1`, expected u64 at line 1 column 40"},
      {R"({"version":"v","codes":[{"error_code":-9223372036854775808,"error_msg":"m"}]})",
       "invalid value: integer `-9223372036854775808`, expected u64 at line 1 column 58"},
      {R"({"version":"v","codes":[{"error_code":1.5,"error_msg":"m"}]})",
       "invalid type: floating point `1.5`, expected u64 at line 1 column 41"},
      {R"({"version":"v","codes":[{"error_code":-0,"error_msg":"m"}]})",
       "invalid type: floating point `-0.0`, expected u64 at line 1 column 40"},
      {R"({"version":"v","codes":[{"error_code":18446744073709551616,"error_msg":"m"}]})",
       "invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 58"},
      {R"({"version":"v","codes":[{"error_code":"5","error_msg":"m"}]})",
       "invalid type: string \"5\", expected u64 at line 1 column 41"},
      {R"({"version":"v","codes":[{"error_code":true,"error_msg":"m"}]})",
       "invalid type: boolean `true`, expected u64 at line 1 column 42"},
      {R"({"version":"v","codes":[{"error_code":1e999,"error_msg":"m"}]})",
       "number out of range at line 1 column 43"},

      // Values of unknown keys are checked for syntax only, and read the way
      // a skipping reader reads them.
      {R"({"x":[1,],"version":"v"})", "expected value at line 1 column 9"},
      {R"({"x":{"a":1,},"version":"v"})", "key must be a string at line 1 column 13"},
      {R"({"x":[1 2],"version":"v"})", "expected `,` or `]` at line 1 column 9"},
      {R"({"x":{"a" 1},"version":"v"})", "expected `:` at line 1 column 11"},
      {R"({"x":-,"version":"v"})", "invalid number at line 1 column 7"},
      {R"({"x":1.e5,"version":"v"})", "invalid number at line 1 column 8"},
      {R"({"x":"\q","version":"v"})", "invalid escape at line 1 column 8"},
      {R"({"x":[[[)", "EOF while parsing a list at line 1 column 8"},
      {R"({"x":{"a":1,)", "EOF while parsing an object at line 1 column 12"},
      {R"({"x":{"a":1, )", "EOF while parsing an object at line 1 column 13"},
      {R"({"x":{)", "EOF while parsing an object at line 1 column 6"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_doc(c.text), c.result);
  }
}

TEST(JsonRecord, SkipsDeepUnknownValuesWithoutRecursion) {
  // 100000 levels is far past the 128 that parse refuses. Unclosed, the end is reported at column
  // 100005: the 5 bytes of {"x": plus 100000 brackets.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(read_doc(R"({"x":)" + deep + R"(,"version":"v"})"), "version=v");
  EXPECT_EQ(read_doc(R"({"x":)" + std::string(100000, '[')),
            "EOF while parsing a list at line 1 column 100005");
}

// The same reading code over a parsed value: the same results, and errors
// without a position.
TEST(JsonRecord, ReadsFromValue) {
  struct Case {
    std::string_view text;
    std::string_view result;
  };
  const Case kCases[] = {
      {R"({"version":"v","x":[1],"tables":[["eosio","t","i64",["k"]]]})", "version=v table(eosio:t:i64:1:0)"},
      {R"(["v",[{"name":"n","type":"t"}]])", "version=v field(n:t)"},
      {R"({"version":"v","fields":[{"name":"\u0074","type":"t"}],"tables":[{"name":"\u0061","type":"t","key_names":[]}]})",
       "version=v field(t:t) table(a:t::0:0)"},
      {"{}", "missing field `version`"},
      {"null", "invalid type: null, expected struct Doc"},
      {"[]", "invalid length 0, expected struct Doc with 4 elements"},
      {R"(["v",[],[],[],[]])", "invalid length 5, expected fewer elements in array"},
      {R"({"version":"v","fields":[["a","b","c"]]})", "invalid length 3, expected fewer elements in array"},
      {R"({"version":"v","fields":{"a":1}})", "invalid type: map, expected a sequence"},
      {R"({"version":"v","tables":[{"name":"Bad","type":"t","key_names":[]}]})",
       "Name not properly normalized (given name: \"Bad\", normalized: \".ad\")"},
      {R"({"version":"v","codes":[[-1,"m"]]})", "invalid value: integer `-1`, expected u64"},
      {R"({"version":"v","codes":[[2.5,"m"]]})", "invalid type: floating point `2.5`, expected u64"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    auto value = pelk::json::parse(c.text);
    ASSERT_TRUE(value.ok()) << full_error_message(value.error());
    auto r = pelk::json::from_value<Doc>(*value);
    EXPECT_EQ(r.ok() ? summary(*r) : full_error_message(r.error()), c.result);
  }
}

TEST(JsonRecord, ErrorKeepsItsParts) {
  // The failure is Field's missing "type", at the closing brace of that Field.
  auto r = pelk::json::from_str<Doc>(R"({"version":"v","fields":[{"name":"a"}]})");
  ASSERT_FALSE(r.ok());
  const JsonError& e = r.error();
  EXPECT_EQ(e.kind(), JsonError::Kind::MissingField);
  // detail holds only the field's name, while reason is the message without its position.
  EXPECT_EQ(e.detail(), "type");
  EXPECT_EQ(e.reason(), "missing field `type`");
  EXPECT_EQ(e.line(), 1u);
  EXPECT_EQ(e.column(), 37u);
  EXPECT_EQ(e.cause(), nullptr);
}

// The rules of names, bytes and unsigned integers on their own.
TEST(JsonRules, ScalarsAndLists) {
  using pelk::Bytes;
  using pelk::Name;
  using pelk::json::from_str;
  using pelk::json::from_value;
  // Every result is reduced to "ok" or the full message, so failures of any target type compare as
  // text.
  const auto message = [](const auto& r) { return r.ok() ? std::string("ok") : full_error_message(r.error()); };

  EXPECT_EQ(from_str<std::vector<Name>>(R"(["eosio", "eosio.token"])")->at(1).to_string(), "eosio.token");
  // The check for "Bad" is reported at column 17. In the first list that is past the whitespace
  // and the closing bracket; in the second it is past the comma and the space that follow.
  EXPECT_EQ(message(from_str<std::vector<Name>>(R"(["eosio", "Bad" ])")),
            "Name not properly normalized (given name: \"Bad\", normalized: \".ad\") at line 1 column 17");
  EXPECT_EQ(message(from_str<std::vector<Name>>(R"(["eosio", "Bad", "x"])")),
            "Name not properly normalized (given name: \"Bad\", normalized: \".ad\") at line 1 column 17");
  // At the top, outside any container, a check's failure has no position.
  EXPECT_EQ(message(from_str<Name>(R"("Bad")")),
            "Name not properly normalized (given name: \"Bad\", normalized: \".ad\")");
  EXPECT_EQ(message(from_str<Name>("null")), "invalid type: null, expected a borrowed string at line 1 column 4");
  EXPECT_EQ(message(from_str<Name>(R"("eosio" 1)")), "trailing characters at line 1 column 9");

  // Hex digits of either case are accepted, and "" reads as empty bytes. The position in "Invalid
  // character" counts from 0 within the string, apart from the column.
  EXPECT_EQ(from_str<std::vector<Bytes>>(R"(["0a0B", ""])")->at(0), Bytes(std::vector<std::uint8_t>{0x0a, 0x0b}));
  EXPECT_EQ(message(from_str<std::vector<Bytes>>(R"(["0a0"])")), "Odd number of digits at line 1 column 7");
  EXPECT_EQ(message(from_str<std::vector<Bytes>>(R"(["0x"])")),
            "Invalid character 'x' at position 1 at line 1 column 6");
  EXPECT_EQ(message(from_str<std::vector<Bytes>>(R"(["\u0030a"])")),
            "invalid type: string \"0a\", expected a borrowed string at line 1 column 10");
  EXPECT_EQ(message(from_str<std::vector<Bytes>>("[1]")), "invalid type: integer `1`, expected a borrowed string at line 1 column 2");
  auto value = pelk::json::parse(R"(["0a0b", "0a0"])");
  ASSERT_TRUE(value.ok());
  // From a parsed value the same check fails, but without a position.
  EXPECT_EQ(message(from_value<std::vector<Bytes>>(*value)), "Odd number of digits");

  EXPECT_EQ(*from_str<std::uint16_t>("65535"), 65535);
  // Each width is checked against its own range: 65535 fits u16 and 65536 does not; a negative
  // fails any unsigned type; 1e20 is a float and is refused as u64.
  EXPECT_EQ(message(from_str<std::uint16_t>("65536")), "invalid value: integer `65536`, expected u16 at line 1 column 5");
  EXPECT_EQ(message(from_str<std::uint8_t>(" -3 ")), "invalid value: integer `-3`, expected u8 at line 1 column 3");
  EXPECT_EQ(message(from_str<std::uint32_t>("[]")), "invalid type: sequence, expected u32 at line 1 column 0");
  EXPECT_EQ(message(from_str<std::uint64_t>("1e20")), "invalid type: floating point `100000000000000000000.0`, expected u64 at line 1 column 4");

  // Lists share the parser's syntax messages and positions.
  EXPECT_EQ(message(from_str<std::vector<std::string>>(R"(["a",)")), "EOF while parsing a value at line 1 column 5");
  EXPECT_EQ(message(from_str<std::vector<std::string>>(R"(["a" "b"])")), "expected `,` or `]` at line 1 column 6");
  EXPECT_EQ(message(from_str<std::vector<std::string>>(R"(["a",])")), "trailing comma at line 1 column 6");
  EXPECT_EQ(message(from_str<std::vector<std::string>>("true")), "invalid type: boolean `true`, expected a sequence at line 1 column 4");
  EXPECT_EQ(message(from_str<std::vector<std::string>>("fals")), "EOF while parsing a value at line 1 column 4");
}

TEST(JsonRules, UnexpectedDescriptions) {
  using namespace pelk::json;
  // Floats always show a fraction, as in "1.0", so they read apart from integers. Strings are
  // quoted with the writer's escapes, and containers are named by kind only.
  EXPECT_EQ(unexpected_value(Value(true)), "boolean `true`");
  EXPECT_EQ(unexpected_value(Value(false)), "boolean `false`");
  EXPECT_EQ(unexpected_value(Value(5)), "integer `5`");
  EXPECT_EQ(unexpected_value(Value(-5)), "integer `-5`");
  EXPECT_EQ(unexpected_value(Value(1.5)), "floating point `1.5`");
  EXPECT_EQ(unexpected_value(Value(1.0)), "floating point `1.0`");
  EXPECT_EQ(unexpected_value(Value("a\"\tb")), "string \"a\\\"\\tb\"");
  EXPECT_EQ(unexpected_value(Value()), "null");
  EXPECT_EQ(unexpected_value(Value(pelk::json::Array{})), "sequence");
  EXPECT_EQ(unexpected_value(Value(pelk::json::Object{})), "map");
}

}  // namespace
