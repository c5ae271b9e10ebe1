/*
 * Tests the conversion between name texts and 64-bit values: exact round trips both ways,
 * including at compile time, refusal messages that show the normalized form, a sweep of every byte
 * at several places, the little-endian binary form and comparison with text. The accepted set is
 * defined by the round trip: a text parses only when printing its value gives the same text back.
 */
#include <gtest/gtest.h>

#include <string>

#include "pelk/types/name.hpp"

namespace pelk {
namespace {

TEST(Name, ParsesAndPrintsExactInverses) {
  struct Case {
    std::string_view text;
    std::uint64_t value;
  };
  // The empty text maps to zero and "............1" to one, so a dot counts as zero and the
  // thirteenth character sits in the lowest bits; "zzzzzzzzzzzzj" sets every bit.
  constexpr Case kCases[] = {
      {"active", 0x3232eda800000000},      {"eosio", 0x5530ea0000000000},
      {"eosio.token", 0x5530ea033482a600}, {"owner", 0xa726ab8000000000},
      {"a", 0x3000000000000000},           {"", 0},
      {"zzzzzzzzzzzzj", 0xffffffffffffffff}, {"............1", 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    auto name = Name::from_str(c.text);
    ASSERT_TRUE(name.ok()) << name.error().message();
    EXPECT_EQ(name->value(), c.value);
    EXPECT_EQ(Name(c.value).to_string(), c.text);
  }
  auto leading_dot = Name::from_str(".a");
  ASSERT_TRUE(leading_dot.ok());
  EXPECT_EQ(leading_dot->to_string(), ".a");
  // Here 'j' is the highest thirteenth character that is accepted, as the refusals of 'k' and 'z'
  // below show.
  EXPECT_TRUE(Name::from_str("aaaaaaaaaaaaj").ok());
}

// The same parse at compile time.
static_assert(Name::from_literal("eosio.token").value() == 0x5530ea033482a600);
static_assert(Name::from_literal("zzzzzzzzzzzzj").value() == 0xffffffffffffffff);
static_assert(Name::from_literal("............1").value() == 1);
static_assert(Name::from_literal("").value() == 0);

TEST(Name, RefusesTextsThatAreNotAValuesTextForm) {
  struct Case {
    std::string text;
    std::string message;
  };
  // The normalized text is what the value read from the text prints as: bytes outside the
  // alphabet, such as capitals, '0' and UTF-8 bytes, count as dots and trailing dots vanish, so
  // "ABC" shows as empty. Length is counted in bytes, so seven 'é' make fourteen.
  const Case kCases[] = {
      {"a.", "Name not properly normalized (given name: \"a.\", normalized: \"a\")"},
      {"a0", "Name not properly normalized (given name: \"a0\", normalized: \"a\")"},
      {"ABC", "Name not properly normalized (given name: \"ABC\", normalized: \"\")"},
      {"\xc3\xa9", "Name not properly normalized (given name: \"\xc3\xa9\", normalized: \"\")"},
      {"abcdefghijklmn", "Name is longer than 13 characters: \"abcdefghijklmn\""},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
       "Name is longer than 13 characters: \"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\""},
      {"aaaaaaaaaaaak", "Name not properly normalized (given name: \"aaaaaaaaaaaak\", normalized: \"aaaaaaaaaaaa\")"},
      {"aaaaaaaaaaaaz", "Name not properly normalized (given name: \"aaaaaaaaaaaaz\", normalized: \"aaaaaaaaaaaaj\")"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    auto name = Name::from_str(c.text);
    ASSERT_FALSE(name.ok());
    EXPECT_EQ(full_error_message(name.error()), c.message);
  }
}

// Every byte, at the first, a middle, the 13th and a final place: a text is
// accepted exactly when it is the text form of the value it reads as.
TEST(Name, AcceptsExactlyTheTextFormsOfValues) {
  // The twelve-character frame puts the added byte in the thirteenth place, where the alphabet is
  // narrower; its suffixed and prefixed variants are fourteen bytes long and take the length
  // branch.
  const std::string kFrames[] = {"", "ab", "a.", "aaaaaaaaaaaa", "a.b"};
  for (const std::string& frame : kFrames) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string text = frame;
      text.push_back(static_cast<char>(byte));
      for (const std::string& candidate : {text, text + "c", "x" + text}) {
        SCOPED_TRACE(candidate);
        const auto name = Name::from_str(candidate);
        if (candidate.size() > 13) {
          EXPECT_FALSE(name.ok());
          continue;
        }
        if (name.ok()) {
          EXPECT_EQ(name->to_string(), candidate);
        } else {
          EXPECT_EQ(name.error().kind(), InvalidName::Kind::InvalidNormalization);
          // A refused text must differ from its normalized form, or the round-trip rule would have
          // accepted it.
          EXPECT_NE(name.error().normalized(), candidate);
        }
      }
    }
  }
}

TEST(Name, BinaryFormIsLittleEndian) {
  Bytes out;
  Name::from_str("active")->to_bin(out);
  EXPECT_EQ(out.to_hex(), "00000000a8ed3232");
  ByteStream in(out.view());
  EXPECT_EQ(Name::from_bin(in).value(), Name(0x3232eda800000000));

  // Three bytes are too few for the eight a name needs, and the stream's error is passed up as the
  // cause.
  const std::uint8_t short_data[] = {1, 2, 3};
  ByteStream short_in(short_data);
  auto r = Name::from_bin(short_in);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(full_error_message(r.error()), "stream error: stream ended, tried to read 8 byte(s) but only 3 available");
}

TEST(Name, ComparesWithTextByTextForm) {
  const Name active = *Name::from_str("active");
  EXPECT_TRUE(active == std::string_view("active"));
  // Equality is exact on the text form, so a trailing dot or a capital makes the texts unequal.
  EXPECT_FALSE(active == std::string_view("active."));
  EXPECT_FALSE(active == std::string_view("Active"));
  EXPECT_TRUE(is_normalized("active", active.value()));
}

}  // namespace
}  // namespace pelk
