/*
 * Tests SymbolCode, up to seven capital letters packed into a 64-bit value, and Symbol, which adds
 * a precision byte below the code. Text parsing checks every character and the length, but reading
 * a code from binary does not. Symbol checks both through from_u64, which accepts exactly the
 * values the text parser could produce. Error messages are compared in full, so their wording is
 * part of what these tests fix.
 */
#include <gtest/gtest.h>

#include <string>

#include "pelk/json/writer.hpp"
#include "pelk/types/symbol.hpp"

namespace pelk {
namespace {

TEST(SymbolCode, PacksUpToSevenCapitalsFirstCharacterLowest) {
  struct Case {
    std::string_view text;
    std::uint64_t value;
  };
  // Each character takes one byte, from the lowest up: "EOS" puts 'E' (0x45) in the low byte, then
  // 'O' (0x4f), then 'S' (0x53), giving 0x534f45.
  constexpr Case kCases[] = {
      {"EOS", 0x534f45},
      {"A", 0x41},
      {"ABCDEFG", 0x47464544434241},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    auto code = SymbolCode::from_str(c.text);
    ASSERT_TRUE(code.ok()) << full_error_message(code.error());
    EXPECT_EQ(code->value(), c.value);
    EXPECT_EQ(code->to_string(), c.text);
  }
}

TEST(SymbolCode, RefusesEmptyLongAndNonCapitalTexts) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case kCases[] = {
      {"", "creating symbol from empty string"},
      {"ABCDEFGH", "symbol name longer than 7 characters: \"ABCDEFGH\""},
      {"A1", "invalid char '1' in symbol \"A1\""},
      {" EOS", "invalid char ' ' in symbol \" EOS\""},
      {"eos", "invalid char 'e' in symbol \"eos\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    auto code = SymbolCode::from_str(c.text);
    ASSERT_FALSE(code.ok());
    EXPECT_EQ(full_error_message(code.error()), c.message);
  }
  const InvalidSymbol e = SymbolCode::from_str("A1").error();
  EXPECT_EQ(e.kind(), InvalidSymbol::Kind::CharError);
  EXPECT_EQ(e.character(), U'1');
  EXPECT_EQ(e.text(), "A1");
}

TEST(SymbolCode, TextFormStopsAtTheHighestNonZeroByte) {
  EXPECT_EQ(symbol_code_to_string(0), "");
  EXPECT_EQ(symbol_code_to_string(0x534f45), "EOS");
  // Printing stops at the highest non-zero byte but not at lower zeros, so 0x4100 prints a NUL
  // before the 'A'.
  EXPECT_EQ(symbol_code_to_string(0x4100), std::string("\0A", 2));
  // A byte is printed as the character of that code point.
  EXPECT_EQ(symbol_code_to_string(0xe9), "\xc3\xa9");
}

TEST(SymbolCode, BinaryFormIsTheUncheckedValue) {
  Bytes out;
  SymbolCode::from_str("EOS")->to_bin(out);
  EXPECT_EQ(out.to_hex(), "454f530000000000");

  const std::uint8_t lower_case[] = {'e', 'o', 's', 0, 0, 0, 0, 0};
  ByteStream in(lower_case);
  // Reading binary does not validate the code, so lower-case bytes come back as "eos" even though
  // from_str refuses that text.
  EXPECT_EQ(SymbolCode::from_bin(in)->to_string(), "eos");
  EXPECT_EQ(json::to_json_string(*SymbolCode::from_str("EOS")), "\"EOS\"");
}

TEST(Symbol, ParsesPrecisionCommaCode) {
  struct Case {
    std::string_view text;
    std::uint64_t value;
    std::string_view printed;
  };
  // The value is the code shifted up eight bits with the decimals in the low byte: 0x534f45 << 8 |
  // 4 = 0x534f4504, which is 1397703940. Surrounding whitespace, including no-break and
  // ideographic spaces, a plus sign and leading zeros on the precision are accepted and dropped on
  // printing.
  constexpr Case kCases[] = {
      {"4,EOS", 0x534f4504, "4,EOS"},
      {" 4,EOS ", 1397703940, "4,EOS"},
      {"\t4,EOS\xc2\xa0\xe3\x80\x80", 1397703940, "4,EOS"},
      {"+4,EOS", 1397703940, "4,EOS"},
      {"004,EOS", 1397703940, "4,EOS"},
      {"4,ABCDEFG", 0x4746454443424104, "4,ABCDEFG"},
      {"0,A", 0x4100, "0,A"},
      {"18,X", 0x5812, "18,X"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    auto symbol = Symbol::from_str(c.text);
    ASSERT_TRUE(symbol.ok()) << full_error_message(symbol.error());
    EXPECT_EQ(symbol->value(), c.value);
    EXPECT_EQ(symbol->to_string(), c.printed);
  }
  const Symbol eos = *Symbol::from_str("4,EOS");
  EXPECT_EQ(eos.decimals(), 4);
  EXPECT_EQ(eos.code(), *SymbolCode::from_str("EOS"));
  EXPECT_EQ(json::to_json_string(eos), "\"4,EOS\"");
}

TEST(Symbol, RefusesWithTheFirstFaultFound) {
  struct Case {
    std::string text;
    std::string message;
  };
  // ",EOS" fails on the empty precision before the code is looked at. "256" overflows the
  // precision's byte, while 19 to 255 parse but exceed 18. "-0" shows that a sign other than '+'
  // is refused.
  const Case kCases[] = {
      {"", "creating symbol from empty string"},
      {" \n ", "creating symbol from empty string"},
      {"EOS", "missing comma in symbol"},
      {"4,", "creating symbol from empty string"},
      {",", "could not parse precision for symbol: cannot parse integer from empty string"},
      {",EOS", "could not parse precision for symbol: cannot parse integer from empty string"},
      {"4 ,EOS", "could not parse precision for symbol: invalid digit found in string"},
      {"-0,EOS", "could not parse precision for symbol: invalid digit found in string"},
      {"256,EOS", "could not parse precision for symbol: number too large to fit in target type"},
      {"19,EOS", "given precision 19 should be <= max precision 18"},
      {"255,EOS", "given precision 255 should be <= max precision 18"},
      {"4, EOS", "invalid char ' ' in symbol \" EOS\""},
      {"4,eos", "invalid char 'e' in symbol \"eos\""},
      {"4,EOS,X", "invalid char ',' in symbol \"EOS,X\""},
      {"4,ABCDEFGH", "symbol name longer than 7 characters: \"ABCDEFGH\""},
      // The offending byte is shown as the character of that code point.
      {"4,\xc3\x89", "invalid char '\xc3\x83' in symbol \"\xc3\x89\""},
      // The precision is checked before the code.
      {"19,eos", "given precision 19 should be <= max precision 18"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    auto symbol = Symbol::from_str(c.text);
    ASSERT_FALSE(symbol.ok());
    EXPECT_EQ(full_error_message(symbol.error()), c.message);
  }
}

TEST(Symbol, FromU64AcceptsOnlyWhatTheParserCouldMake) {
  struct Case {
    std::uint64_t value;
    std::string_view printed;  // empty when refused
  };
  // From a raw value, a precision above 18, a zero byte below a letter, or a non-capital byte is
  // refused. An all-zero code is accepted and prints as nothing after the comma, although from_str
  // refuses "4,".
  constexpr Case kCases[] = {
      {4, "4,"},
      {0, "0,"},
      {0x534f4504, "4,EOS"},
      {19, ""},
      {0x534f4513, ""},
      {0x41000004, ""},    // a zero byte below a letter
      {0x656f7304, ""},    // lower case
      {0x534f45ff, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    auto symbol = Symbol::from_u64(c.value);
    if (c.printed.empty()) {
      ASSERT_FALSE(symbol.ok());
      EXPECT_EQ(full_error_message(symbol.error()),
                "invalid u64 representation: " + std::to_string(c.value) + " cannot be turned into a valid symbol");
    } else {
      ASSERT_TRUE(symbol.ok());
      EXPECT_EQ(symbol->to_string(), c.printed);
    }
  }
}

TEST(Symbol, PrecisionIsTenToTheNumberOfDecimals) {
  EXPECT_EQ(Symbol::from_str("0,X")->precision(), 1);
  EXPECT_EQ(Symbol::from_str("4,X")->precision(), 10000);
  // The highest allowed number of decimals, 18, gives 10^18, which still fits a signed 64-bit
  // integer.
  EXPECT_EQ(Symbol::from_str("18,X")->precision(), 1000000000000000000);
}

TEST(Symbol, BinaryFormIsCheckedOnTheWayIn) {
  Bytes out;
  Symbol::from_str("4,EOS")->to_bin(out);
  // The precision byte comes first and the code bytes follow, that is, the value 0x534f4504
  // written least significant byte first.
  EXPECT_EQ(out.to_hex(), "04454f5300000000");
  ByteStream in(out.view());
  EXPECT_EQ(Symbol::from_bin(in).value(), *Symbol::from_str("4,EOS"));

  struct Case {
    std::vector<std::uint8_t> data;
    std::string message;
  };
  // Reading validates through from_u64 and wraps its message. The bytes 4, 'e', 'o', 's' read
  // little-endian as 0x736f6504, which is 1936680196, and are refused because they are lower case.
  const Case kCases[] = {
      {{19, 0, 0, 0, 0, 0, 0, 0}, "invalid symbol: invalid u64 representation: 19 cannot be turned into a valid symbol"},
      {{4, 'e', 'o', 's', 0, 0, 0, 0},
       "invalid symbol: invalid u64 representation: 1936680196 cannot be turned into a valid symbol"},
      {{4, 'E', 'O'}, "stream error: stream ended, tried to read 8 byte(s) but only 3 available"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    ByteStream bad(c.data);
    auto r = Symbol::from_bin(bad);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(full_error_message(r.error()), c.message);
  }
}

}  // namespace
}  // namespace pelk
