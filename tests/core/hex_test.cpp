#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "pelk/hex.hpp"

namespace pelk {
namespace {

// Longer than the decoder's blocks of pairs, so that every block position
// and the ragged last block are met.
std::vector<std::uint8_t> every_byte_value() {
  std::vector<std::uint8_t> bytes(700);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  return bytes;
}

TEST(Hex, EveryByteValueGoesToLowerCaseAndBackFromEitherCase) {
  const std::vector<std::uint8_t> bytes = every_byte_value();
  std::string expected;
  for (const std::uint8_t b : bytes) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", b);
    expected += pair;
  }
  EXPECT_EQ(to_hex(bytes), expected);
  std::string upper = expected;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(from_hex(expected).value(), bytes);
  EXPECT_EQ(from_hex(upper).value(), bytes);

  std::string appended = "x";
  append_hex(appended, std::vector<std::uint8_t>{0xab, 0x01});
  EXPECT_EQ(appended, "xab01");
}

// Each of the 256 characters in the first and second place of a pair, in
// the first block and in later ones: a digit of either case decodes, any
// other character is the error, named with its position.
TEST(Hex, EveryCharacterIsADigitOrTheFirstError) {
  const std::string digits = "0123456789abcdefABCDEF";
  for (const std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{128}, std::size_t{401}}) {
    for (int c = 0; c < 256; ++c) {
      std::string text(500, '0');
      text[at] = static_cast<char>(c);
      text[at + 10] = 'z';  // a later non-digit is never the one named
      SCOPED_TRACE(testing::Message() << "character " << c << " at " << at);
      auto decoded = from_hex(text);
      ASSERT_FALSE(decoded.ok());
      const bool is_digit = digits.find(static_cast<char>(c)) != std::string::npos;
      const std::size_t first = is_digit ? at + 10 : at;
      EXPECT_EQ(decoded.error().kind(), HexError::Kind::InvalidCharacter);
      EXPECT_EQ(decoded.error().character(), static_cast<char32_t>(is_digit ? 'z' : c));
      EXPECT_EQ(decoded.error().index(), first);
      if (is_digit) {
        text[at + 10] = '0';
        const std::vector<std::uint8_t> bytes = from_hex(text).value();
        const int value = std::stoi(std::string(1, static_cast<char>(c)), nullptr, 16);
        EXPECT_EQ(bytes[at / 2], at % 2 == 0 ? value << 4 : value);
      }
    }
  }
}

TEST(Hex, LengthErrors) {
  EXPECT_EQ(from_hex("zzz").error().message(), "Odd number of digits");
  std::uint8_t two[2];
  EXPECT_EQ(from_hex_exact("0g", two).error().message(), "Invalid character 'g' at position 1");
  EXPECT_EQ(from_hex_exact("00", two).error().message(), "Invalid string length");
  ASSERT_TRUE(from_hex_exact("0aFF", two).ok());
  EXPECT_EQ(two[0], 0x0a);
  EXPECT_EQ(two[1], 0xff);
}

}  // namespace
}  // namespace pelk
