/*
 * Tests the fixed-size hex-backed types: Checksum160, Checksum256 and Checksum512 hex parsing and
 * printing, their binary and debug forms, and Float128 read from a JSON string. Checksums report
 * an odd digit count first, then a bad character, then a wrong length. Float128 instead checks the
 * length before the characters and rejects each non-string value tried. digits builds valid hex of
 * a chosen length for these checks.
 */
#include <gtest/gtest.h>

#include <string>

#include "pelk/types/checksum.hpp"
#include "pelk/types/float128.hpp"

namespace pelk {
namespace {

// Cycles through the 16 hex digits, so any even n gives valid hex for n / 2 bytes; digits(40) is
// 20 bytes, the size of a Checksum160.
std::string digits(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += "0123456789abcdef"[i % 16];
  return out;
}

TEST(Checksum, ParsesExactlyTwoHexDigitsPerByteOfEitherCase) {
  // Upper and lower case are mixed across the 64 digits, and the printed form is lowercase.
  const std::string mixed = "00112233445566778899AABBCCDDEEFF00112233445566778899aAbBcCdDeEfF";
  auto checksum = Checksum256::from_hex(mixed);
  ASSERT_TRUE(checksum.ok()) << full_error_message(checksum.error());
  EXPECT_EQ(checksum->bytes()[0], 0x00);
  EXPECT_EQ(checksum->bytes()[1], 0x11);
  EXPECT_EQ(checksum->bytes()[31], 0xff);
  EXPECT_EQ(checksum->to_hex(), "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");

  EXPECT_EQ(Checksum160::from_hex(digits(40))->to_hex(), digits(40));
  EXPECT_EQ(Checksum512::from_hex(digits(128))->to_hex(), digits(128));
}

TEST(Checksum, ReportsOddLengthThenCharactersThenLength) {
  struct Case {
    std::string text;
    std::string message;
  };
  // 62 digits are one byte short, but the 'g' at index 5 is reported ahead of the length.
  std::string bad_char_62 = digits(62);
  bad_char_62[5] = 'g';
  // "z" plus 62 digits makes 63 characters, so the odd count is reported before the bad 'z'. "0x"
  // plus 62 digits is 64 long, so the 'x' at index 1 is the fault. 40 digits fit a Checksum160 but
  // not a Checksum256.
  const Case kCases[] = {
      {digits(63), "Odd number of digits"},
      {digits(62), "Invalid string length"},
      {digits(66), "Invalid string length"},
      {"", "Invalid string length"},
      {bad_char_62, "Invalid character 'g' at position 5"},
      {"0x" + digits(62), "Invalid character 'x' at position 1"},
      {"z" + digits(62), "Odd number of digits"},
      {digits(40), "Invalid string length"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    auto r = Checksum256::from_hex(c.text);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(full_error_message(r.error()), c.message);
  }
  // 64 digits are too many for a 20-byte checksum.
  EXPECT_EQ(full_error_message(Checksum160::from_hex(digits(64)).error()), "Invalid string length");
}

TEST(Checksum, BinaryFormIsTheRawBytes) {
  const Checksum160 checksum = *Checksum160::from_hex(digits(40));
  Bytes out;
  // No length prefix is written; the 20 bytes go out as they are.
  checksum.to_bin(out);
  EXPECT_EQ(out.to_hex(), digits(40));

  ByteStream in(out.view());
  EXPECT_EQ(Checksum160::from_bin(in).value(), checksum);
  // Reading consumes exactly the 20 bytes.
  EXPECT_EQ(in.remaining(), 0u);

  // The stream is one byte short, and the full message wraps the stream error with a "stream
  // error:" prefix.
  ByteStream short_in(out.view().first(19));
  auto r = Checksum160::from_bin(short_in);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(full_error_message(r.error()), "stream error: stream ended, tried to read 20 byte(s) but only 19 available");
}

TEST(Checksum, DebugFormListsTheBytesInDecimal) {
  std::array<std::uint8_t, 32> bytes{};
  bytes[1] = 17;
  bytes[2] = 255;
  std::string expected = "Checksum256([0, 17, 255";
  for (int i = 3; i < 32; ++i) expected += ", 0";
  expected += "])";
  // All 32 bytes are listed, zeros included.
  EXPECT_EQ(Checksum256(bytes).debug_string(), expected);
}

TEST(Float128, ReadsAJsonStringOf32HexDigits) {
  // Uppercase input is accepted, and both printing and the binary form give the bytes in the order
  // the digits gave them.
  auto f = Float128::from_variant(json::Value("00112233445566778899AABBCCDDEEFF"));
  ASSERT_TRUE(f.ok()) << full_error_message(f.error());
  EXPECT_EQ(f->bytes()[0], 0x00);
  EXPECT_EQ(f->bytes()[15], 0xff);
  EXPECT_EQ(f->to_hex(), "00112233445566778899aabbccddeeff");

  Bytes out;
  f->to_bin(out);
  EXPECT_EQ(out.to_hex(), "00112233445566778899aabbccddeeff");
  ByteStream in(out.view());
  EXPECT_EQ(Float128::from_bin(in).value(), *f);
}

TEST(Float128, ChecksTheLengthBeforeTheCharacters) {
  struct Case {
    json::Value value;
    std::string message;
  };
  // z_in_30 has both a bad character and a bad length, and only the length is reported.
  std::string z_in_30 = digits(30);
  z_in_30[3] = 'z';
  std::string z_in_32 = digits(32);
  z_in_32[7] = 'z';
  // 31 digits report the odd count although the length is also wrong, so the odd check comes
  // first, then length, then characters.
  const Case kCases[] = {
      {z_in_30, "invalid hex representation: Invalid string length"},
      {digits(30), "invalid hex representation: Invalid string length"},
      {digits(34), "invalid hex representation: Invalid string length"},
      {digits(31), "invalid hex representation: Odd number of digits"},
      {z_in_32, "invalid hex representation: Invalid character 'z' at position 7"},
      {"", "invalid hex representation: Invalid string length"},
      // No decimal value is ever converted into the 16 bytes.
      {1.5, "cannot convert given variant 1.5 to type \"f128\""},
      {7, "cannot convert given variant 7 to type \"f128\""},
      {nullptr, "cannot convert given variant null to type \"f128\""},
      {true, "cannot convert given variant true to type \"f128\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    auto r = Float128::from_variant(c.value);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(full_error_message(r.error()), c.message);
  }
  // The error keeps its kind and the exact text it was given, without the prefix.
  const ConversionError e = Float128::from_variant(json::Value(z_in_30)).error();
  EXPECT_EQ(e.kind(), ConversionError::Kind::HexDecode);
  EXPECT_EQ(e.repr(), z_in_30);
}

}  // namespace
}  // namespace pelk
