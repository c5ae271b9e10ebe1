#include <gtest/gtest.h>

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
