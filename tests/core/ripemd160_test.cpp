/*
 * Checks the library's own RIPEMD-160 against known digests and against the libcrypto-backed
 * ripemd160. The own version takes a list of byte spans and hashes them as one message. The second
 * test therefore also checks that the place where the input is split does not change the digest.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pelk/digest.hpp"
#include "pelk/hex.hpp"
#include "pelk/ripemd160.hpp"

namespace pelk {
namespace {

// The span views the text's bytes without copying, so it is valid only while the text lives; here
// the texts are array members that outlive each call.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(OwnRipemd160, PublishedDigests) {
  struct Case {
    std::string text;
    std::string_view digest_hex;
  };
  const Case cases[] = {
      {"", "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
      {"a", "0bdc9d2d256b3ee9daae347be6f4dc835a467ffe"},
      {"abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
      {"message digest", "5d0689ef49d2fae572b881b123a85ffa21595f36"},
      {"abcdefghijklmnopqrstuvwxyz", "f71c27109c692c1b56bbdceb5b9d2865b3708dbc"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "12a053384a9c0c88e405a06c27dcf49ada62eb2b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "b0e20b6e3116640286ed3a87a5713079b21f5189"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "9b752e45573d4b39f4dbd3323cab82bf63326bfb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(to_hex(own_ripemd160({bytes_of(c.text)})), c.digest_hex);
  }
}

// Every length up to three blocks, in one part and split in two at every
// place, as libcrypto has it: the padding's edge cases at 55, 56 and 64
// bytes, and parts that end inside a block.
TEST(OwnRipemd160, AgreesWithLibcrypto) {
  std::vector<std::uint8_t> input(3 * 64);
  // Multiplying by 37 and wrapping at 256 gives varied bytes, so lost or reordered input would
  // change the digest.
  for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<std::uint8_t>(i * 37 + 11);
  const std::span<const std::uint8_t> all(input);
  for (std::size_t size = 0; size <= all.size(); ++size) {
    SCOPED_TRACE(size);
    const auto expected = ripemd160(all.first(size));
    ASSERT_TRUE(expected.ok());
    EXPECT_EQ(own_ripemd160({all.first(size)}), *expected);
    // Splits at 0 and at size leave one part empty, which covers empty spans at either end.
    for (std::size_t split = 0; split <= size; ++split) {
      EXPECT_EQ(own_ripemd160({all.first(split), all.subspan(split, size - split)}), *expected) << split;
    }
  }
}

}  // namespace
}  // namespace pelk
