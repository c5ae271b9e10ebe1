/*
 * Exercises the binary layer: ByteStream's bounded reads, the LEB128 VarUint32 encoding,
 * length-prefixed strings, byte arrays and pair lists, hex decoding, and the trace events that
 * reads emit. Each round trip writes into a Bytes buffer and reads it back through a ByteStream
 * over that buffer's view, so the stream borrows the written bytes. A failed fixed-size read
 * leaves the position unchanged, while a failed varint read leaves it after the bytes it consumed.
 * Events are seen only while a CaptureSink is alive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture_sink.hpp"
#include "pelk/abiserializable.hpp"
#include "pelk/types/varint.hpp"

namespace pelk {
namespace {

// Test literals are assumed to be valid hex, so value() is taken without a check.
std::vector<std::uint8_t> unhex(std::string_view text) { return std::move(from_hex(text)).value(); }

TEST(ByteStream, ReadsRefuseToRunPastTheEndAndKeepThePosition) {
  const std::vector<std::uint8_t> none;
  ByteStream empty(none);
  auto byte = empty.read_byte();
  ASSERT_FALSE(byte.ok());
  EXPECT_EQ(byte.error().message(), "stream ended, tried to read 1 byte(s) but only 0 available");
  EXPECT_EQ(empty.position(), 0u);
  // A zero-length read succeeds even on an empty stream, since it needs no bytes.
  EXPECT_TRUE(empty.read_bytes(0).ok());

  const auto data = unhex("010203");
  ByteStream stream(data);
  auto bytes = stream.read_bytes(5);
  ASSERT_FALSE(bytes.ok());
  EXPECT_EQ(bytes.error().kind(), StreamError::Kind::Ended);
  EXPECT_EQ(bytes.error().message(), "stream ended, tried to read 5 byte(s) but only 3 available");
  // The failed 5-byte request is all-or-nothing: none of the 3 available bytes is consumed.
  EXPECT_EQ(stream.position(), 0u);
  auto view = stream.read_bytes(3);
  ASSERT_TRUE(view.ok());
  // The returned view points into the caller's buffer, so that vector must outlive the view.
  EXPECT_EQ(view->data(), data.data()) << "read_bytes must not copy";
  // After all 3 bytes are consumed, a zero-length read at the very end still succeeds.
  EXPECT_TRUE(stream.read_bytes(0).ok());
}

TEST(VarUint32, WritesLeb128) {
  struct Case {
    std::uint32_t value;
    std::string_view hex;
  };
  // Seven bits go in each byte, the low group first, with the high bit set while more follow. For
  // 300 (0b1_0010_1100), the low group 0x2c gains the flag to become 0xac, then 300 >> 7 = 2 gives
  // 0x02. The largest u32 needs five bytes.
  constexpr Case kCases[] = {
      {0, "00"}, {127, "7f"}, {128, "8001"}, {300, "ac02"}, {4294967295u, "ffffffff0f"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    Bytes out;
    VarUint32(c.value).to_bin(out);
    EXPECT_EQ(out.to_hex(), c.hex);
    // Reading the written bytes back closes the round trip for each value.
    ByteStream in(out.view());
    EXPECT_EQ(in.read_var_u32().value(), c.value);
  }
}

TEST(VarUint32, ReadsLenientlyButBounded) {
  struct Case {
    std::string_view hex;
    std::uint32_t value;  // when message is empty
    std::string_view message;
    // Where the stream position must end, checked for successes and failures alike.
    std::size_t consumed;
  };
  // A u32 fits in at most five groups. A fifth byte that still carries the continuation flag is an
  // error after all five are consumed. A stream that ends in the middle of a varint fails with the
  // position past the byte it did read.
  constexpr Case kCases[] = {
      {"8001", 128, "", 2},
      {"8000", 0, "", 2},  // non-minimal forms are accepted
      {"ffffffff0f", 4294967295u, "", 5},
      {"ffffffff7f", 4294967295u, "", 5},  // bits 4-6 of the fifth byte are dropped
      {"8080808080", 0, "varint too long to fit in u32", 5},
      {"80", 0, "stream ended, tried to read 1 byte(s) but only 0 available", 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.hex);
    const auto data = unhex(c.hex);
    ByteStream in(data);
    auto r = in.read_var_u32();
    if (c.message.empty()) {
      ASSERT_TRUE(r.ok());
      EXPECT_EQ(*r, c.value);
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().message(), c.message);
    }
    // Checked for failures too, so a bounded read is seen to stop exactly where it gave up.
    EXPECT_EQ(in.position(), c.consumed);
  }
  // from_count returns nothing for 2^32, one past the largest u32.
  EXPECT_FALSE(VarUint32::from_count(std::size_t{1} << 32).has_value());
  EXPECT_EQ(VarUint32::from_count(7)->debug_string(), "VarUint32(7)");
}

TEST(Text, BinaryFormAndDecodingErrors) {
  Bytes out;
  to_bin(std::string_view("abc"), out);
  // The length 3 goes first as a varint, then the raw bytes of "abc".
  EXPECT_EQ(out.to_hex(), "03616263");
  ByteStream in(out.view());
  EXPECT_EQ(string_from_bin(in).value(), "abc");

  struct Case {
    std::string_view hex;
    std::string_view full_message;
  };
  // Each hex begins with the varint length, and positions in the messages count from the first
  // byte after it. In "0461e28261" the length is 4 and 'a' sits at index 0; then e2 82 is cut
  // short by another 'a', which is reported as a 2-byte invalid sequence at index 1.
  constexpr Case kCases[] = {
      {"01ff", "cannot decode bytes as utf-8: invalid utf-8 sequence of 1 bytes from index 0"},
      {"01c3", "cannot decode bytes as utf-8: incomplete utf-8 byte sequence from index 0"},
      {"0361e282", "cannot decode bytes as utf-8: incomplete utf-8 byte sequence from index 1"},
      {"0461e28261", "cannot decode bytes as utf-8: invalid utf-8 sequence of 2 bytes from index 1"},
      {"03eda080", "cannot decode bytes as utf-8: invalid utf-8 sequence of 1 bytes from index 0"},  // surrogate
      {"02c0af", "cannot decode bytes as utf-8: invalid utf-8 sequence of 1 bytes from index 0"},   // overlong
      {"056162", "stream error: stream ended, tried to read 5 byte(s) but only 2 available"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.hex);
    const auto data = unhex(c.hex);
    ByteStream bad(data);
    auto r = string_from_bin(bad);
    ASSERT_FALSE(r.ok());
    // The full message joins the outer text to its cause, so a short read shows the "stream
    // error:" prefix while bad bytes show the utf-8 one.
    EXPECT_EQ(full_error_message(r.error()), c.full_message);
  }
}

TEST(Bytes, BinaryFormsOfBytesListsAndPairs) {
  // 200 bytes need a two-byte length. The low seven bits 0x48 get the flag to become 0xc8, and 200
  // >> 7 = 1, so the output is 2 + 200 = 202 bytes.
  Bytes big(std::vector<std::uint8_t>(200, 7));
  Bytes out;
  big.to_bin(out);
  EXPECT_EQ(out.size(), 202u);
  EXPECT_EQ(out[0], 0xc8);
  EXPECT_EQ(out[1], 0x01);
  ByteStream in(out.view());
  EXPECT_EQ(Bytes::from_bin(in).value(), big);

  Bytes empty_out;
  Bytes().to_bin(empty_out);
  EXPECT_EQ(empty_out.to_hex(), "00");

  Bytes pair_out;
  // The output is the list count 01, the u16 key 1 little-endian as 0100, then the Bytes 01ab with
  // its own length; the split literal joins to 01010001ab.
  to_bin(std::vector<std::pair<std::uint16_t, Bytes>>{{1, Bytes::from_hex("ab").value()}}, pair_out);
  EXPECT_EQ(pair_out.to_hex(), "0101000" "1ab");
  Bytes list_out;
  to_bin(std::vector<std::pair<std::uint16_t, Bytes>>{}, list_out);
  EXPECT_EQ(list_out.to_hex(), "00");

  // Hex input takes no separators, so the space makes the decode fail.
  EXPECT_EQ(Bytes::from_hex("01 02").ok(), false);
  EXPECT_EQ(Bytes(std::vector<std::uint8_t>{1, 2, 255}).debug_string(), "Bytes([1, 2, 255])");
  EXPECT_EQ(Bytes().debug_string(), "Bytes([])");
}

TEST(Hex, DecodesEitherCaseAndReportsTheFirstFault) {
  struct Case {
    std::string_view text;
    std::string_view hex_or_message;
    bool ok;
  };
  const Case kCases[] = {
      {"", "", true},
      {"0A0b", "0a0b", true},
      {"abc", "Odd number of digits", false},
      {"zz00", "Invalid character 'z' at position 0", false},
      {"0g", "Invalid character 'g' at position 1", false},
      {"0'", "Invalid character '\\'' at position 1", false},
      {"\t0", "Invalid character '\\t' at position 0", false},
      {"\xc3\xa9", "Invalid character '\xc3\x83' at position 0", false},  // bytes show as Latin-1
      {"0\x01", "Invalid character '\\u{1}' at position 1", false},
      {"0\xa0", "Invalid character '\\u{a0}' at position 1", false},  // a no-break space is not printable
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    auto r = Bytes::from_hex(c.text);
    ASSERT_EQ(r.ok(), c.ok);
    // One column holds the expected hex on success and the expected message on failure.
    EXPECT_EQ(c.ok ? r->to_hex() : r.error().message(), c.hex_or_message);
  }
}

TEST(ByteStream, TraceEventsShowBytesUnlessSecret) {
  // The sink installs itself on construction, so only reads made after this line are captured.
  test::CaptureSink sink;
  const auto data = unhex("0a0bff");
  ByteStream in(data);
  ASSERT_TRUE(in.read_byte().ok());
  // A zero-length read still emits its own event, with an empty hex part.
  ASSERT_TRUE(in.read_bytes(0).ok());
  {
    // While the scope lives the read is still logged, but its bytes are replaced by the redaction
    // marker.
    diag::SecretScope secret;
    ASSERT_TRUE(in.read_bytes(2).ok());
  }
  ASSERT_EQ(sink.events.size(), 3u);
  EXPECT_EQ(sink.events[0].target, "pelk::bytestream");
  EXPECT_EQ(sink.events[0].level, diag::Level::Trace);
  EXPECT_EQ(sink.events[0].fields.at("message"), "read 1 byte - hex: 0a");
  EXPECT_EQ(sink.events[1].fields.at("message"), "read 0 bytes - hex: ");
  EXPECT_EQ(sink.events[2].fields.at("message"), "read 2 bytes - hex: <redacted>");
}

TEST(ByteStream, NoSinkMeansNoEvents) {
  // Relies on every earlier CaptureSink having removed itself on destruction; a sink left
  // installed would make this fail.
  ASSERT_EQ(diag::current_sink(), nullptr);
  EXPECT_FALSE(diag::enabled(diag::Level::Error, "pelk::bytestream"));
}

}  // namespace
}  // namespace pelk
