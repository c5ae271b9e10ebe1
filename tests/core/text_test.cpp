#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pelk/text.hpp"

namespace {

// Printable characters stay as they are; white space other than the blank,
// format characters and private-use characters are shown by code point.
TEST(DebugQuote, EscapesWhatIsNotPrintable) {
  struct Case {
    std::string_view text;
    std::string_view quoted;
  };
  const Case kCases[] = {
      {"a b", "\"a b\""},
      {"\xc3\xa9\xe2\x82\xac", "\"\xc3\xa9\xe2\x82\xac\""},                 // é €
      {"a\xc2\xa0" "b", "\"a\\u{a0}b\""},                                  // no-break space
      {"\xe3\x80\x80\xe2\x80\xaf\xe2\x81\x9f", "\"\\u{3000}\\u{202f}\\u{205f}\""},  // other spaces
      {"\xe2\x80\x8b\xe2\x81\xa6\xd8\x80", "\"\\u{200b}\\u{2066}\\u{600}\""},        // format characters
      {"\xc2\xad\xee\x80\x80", "\"\\u{ad}\\u{e000}\""},                      // soft hyphen, private use
      {"\xcd\xb8\xed\x9f\xbf\xf4\x8f\xbf\xbf", "\"\\u{378}\\u{d7ff}\\u{10ffff}\""},  // unassigned
      {"\xcd\xb7\xf0\x9f\x98\x80\xf3\xa0\x84\x80", "\"\xcd\xb7\xf0\x9f\x98\x80\xf3\xa0\x84\x80\""},  // assigned: U+0377, U+1F600, U+E0100
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(pelk::debug_quote(c.text), c.quoted);
  }
}

// Text that is not UTF-8 is quoted without reading past its end: each byte
// outside a valid sequence shows as \x and its value.
TEST(DebugQuote, ShowsBytesOutsideValidSequencesByValue) {
  struct Case {
    std::string_view text;
    std::string_view quoted;
  };
  const Case kCases[] = {
      {"1\xf4", "\"1\\xf4\""},                                  // a four-byte lead at the end
      {"\xf4\x8f\xbf", "\"\\xf4\\x8f\\xbf\""},                   // cut short
      {"\xe2\x82(\xe2\x82\xac", "\"\\xe2\\x82(\xe2\x82\xac\""},   // broken, then a valid euro sign
      {"\xc0\xaf\xed\xa0\x80", "\"\\xc0\\xaf\\xed\\xa0\\x80\""},  // overlong form, surrogate
      {"\xff\x80\"", "\"\\xff\\x80\\\"\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(pelk::debug_quote(c.text), c.quoted);
  }
}

}  // namespace
