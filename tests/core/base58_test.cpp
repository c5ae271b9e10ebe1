#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pelk/base58.hpp"
#include "pelk/hex.hpp"

namespace pelk {
namespace {

struct RoundTrip {
  std::string_view hex;
  std::string_view text;
};

constexpr RoundTrip kRoundTrips[] = {
    {"", ""},
    {"00", "1"},
    {"000001", "112"},
    {"61", "2g"},
    {"ff", "5Q"},
    {"68656c6c6f20776f726c64", "StV1DL6CwTryKyV"},
    {"0000ffffffff", "117YXq9G"},
    {"80d2653ff7cbb2d8ff129ac27ef5781ce68b2558c41a74af1f2ddca635cbeef07daa08644a",
     "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3"},
};

TEST(Base58, EncodesAndDecodes) {
  for (const auto& c : kRoundTrips) {
    SCOPED_TRACE(c.text);
    const auto bytes = from_hex(c.hex).value();
    EXPECT_EQ(base58_encode(bytes), c.text);
    auto decoded = base58_decode(c.text);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message();
    EXPECT_EQ(to_hex(*decoded), c.hex);
  }
}

// Base58 one digit and one byte at a time, as the definition reads.
std::string schoolbook_encode(const std::vector<std::uint8_t>& bytes) {
  constexpr std::string_view kAlphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
  std::vector<std::uint8_t> number(bytes.begin(), bytes.end());  // big-endian
  std::string digits;
  for (;;) {
    std::size_t first = 0;
    while (first < number.size() && number[first] == 0) ++first;
    if (first == number.size()) break;
    std::uint32_t remainder = 0;
    for (std::size_t i = first; i < number.size(); ++i) {
      const std::uint32_t value = remainder * 256 + number[i];
      number[i] = static_cast<std::uint8_t>(value / 58);
      remainder = value % 58;
    }
    digits.insert(digits.begin(), kAlphabet[remainder]);
  }
  std::size_t zeros = 0;
  while (zeros < bytes.size() && bytes[zeros] == 0) ++zeros;
  return std::string(zeros, '1') + digits;
}

// Every length from 0 to 100 bytes, so that every split of the digits and
// bytes into limbs comes up, with and without leading zero bytes and with
// the largest values.
TEST(Base58, AgreesWithTheDigitByDigitDefinition) {
  std::uint32_t state = 12345;
  const auto next_byte = [&state] {
    state = state * 1103515245 + 12345;
    return static_cast<std::uint8_t>(state >> 16);
  };
  for (std::size_t size = 0; size <= 100; ++size) {
    for (const int shape : {0, 1, 2}) {
      std::vector<std::uint8_t> bytes(size);
      for (std::size_t i = 0; i < size; ++i) bytes[i] = shape == 2 ? 0xff : next_byte();
      if (shape == 1) std::fill(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size / 3), 0);
      SCOPED_TRACE(to_hex(bytes));
      const std::string text = schoolbook_encode(bytes);
      EXPECT_EQ(base58_encode(bytes), text);
      EXPECT_LE(text.size(), base58_max_length(size));
      auto decoded = base58_decode(text);
      ASSERT_TRUE(decoded.ok());
      EXPECT_EQ(*decoded, bytes);
    }
  }
}

TEST(Base58, EncodesIntoTheGivenText) {
  std::string out = "PUB_";
  base58_encode_to(from_hex("0000ffffffff").value(), out);
  EXPECT_EQ(out, "PUB_117YXq9G");
}

struct Bad {
  std::string_view text;
  std::string_view message;
};

constexpr Bad kBad[] = {
    {"0abc", "provided string contained invalid character '0' at byte 0"},
    {"1O", "provided string contained invalid character 'O' at byte 1"},
    {"abI", "provided string contained invalid character 'I' at byte 2"},
    {"l", "provided string contained invalid character 'l' at byte 0"},
    {"ab_c", "provided string contained invalid character '_' at byte 2"},
    {"a b", "provided string contained invalid character ' ' at byte 1"},
    {"a\tb", "provided string contained invalid character '\\t' at byte 1"},
    {"ab\xc3\xa9", "provided string contained non-ascii character starting at byte 2"},
    // The first offending byte decides.
    {"\xc3\xa9" "0", "provided string contained non-ascii character starting at byte 0"},
    {"0\xc3\xa9", "provided string contained invalid character '0' at byte 0"},
};

TEST(Base58, RejectsBytesOutsideTheAlphabet) {
  for (const auto& c : kBad) {
    SCOPED_TRACE(c.text);
    auto decoded = base58_decode(c.text);
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().message(), c.message);
  }
}

TEST(Base58, DebugForm) {
  EXPECT_EQ(base58_decode("a0").error().debug_string(), "InvalidCharacter { character: '0', index: 1 }");
  EXPECT_EQ(base58_decode("\xff").error().debug_string(), "NonAsciiCharacter { index: 0 }");
}

}  // namespace
}  // namespace pelk
