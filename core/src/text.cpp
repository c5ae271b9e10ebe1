#include "pelk/text.hpp"

#include <algorithm>

namespace pelk {
namespace {

bool is_continuation(std::uint8_t b) { return (b & 0xc0) == 0x80; }

int sequence_width(std::uint8_t first) {
  if (first < 0x80) return 1;
  if (first < 0xc2) return 0;
  if (first < 0xe0) return 2;
  if (first < 0xf0) return 3;
  if (first < 0xf5) return 4;
  return 0;
}

// Whether the second byte of a multi-byte sequence is allowed after first:
// this rules out overlong forms, surrogates and code points past U+10FFFF.
bool second_byte_ok(std::uint8_t first, std::uint8_t second) {
  switch (first) {
    case 0xe0: return second >= 0xa0 && second <= 0xbf;
    case 0xed: return second >= 0x80 && second <= 0x9f;
    case 0xf0: return second >= 0x90 && second <= 0xbf;
    case 0xf4: return second >= 0x80 && second <= 0x8f;
    default: return is_continuation(second);
  }
}

// The byte length of the valid sequence that starts at bytes[at], or the
// decoder's error for it.
Result<std::size_t, Utf8Error> valid_sequence_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  const std::uint8_t first = bytes[at];
  const int width = sequence_width(first);
  if (width == 0) return fail(Utf8Error(at, 1));
  // Check each following byte; running out of input is "incomplete".
  for (int k = 1; k < width; ++k) {
    if (at + k >= bytes.size()) return fail(Utf8Error(at, std::nullopt));
    const bool ok = k == 1 ? second_byte_ok(first, bytes[at + 1]) : is_continuation(bytes[at + k]);
    if (!ok) return fail(Utf8Error(at, static_cast<std::uint8_t>(k)));
  }
  return static_cast<std::size_t>(width);
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// Controls, format characters, private-use and unassigned code points, and
// separators other than the blank.
constexpr CodePointRange kUnprintable[] = {
#include "unprintable_ranges.inc"
};

bool is_printable(char32_t c) {
  if (c > 0x20 && c < 0x7f) return true;
  const auto after = std::upper_bound(std::begin(kUnprintable), std::end(kUnprintable), c,
                                      [](char32_t code, const CodePointRange& range) { return code < range.first; });
  return after == std::begin(kUnprintable) || std::prev(after)->last < c;
}

constexpr char kHexDigits[] = "0123456789abcdef";

// Decodes one code point at text[at], advancing at. The sequence there must
// be valid UTF-8.
char32_t next_code_point(std::string_view text, std::size_t& at) {
  const auto b0 = static_cast<std::uint8_t>(text[at]);
  const int width = sequence_width(b0);
  if (width <= 1) {
    ++at;
    return b0;
  }
  char32_t c = b0 & (0x7f >> width);
  for (int k = 1; k < width; ++k) c = (c << 6) | (static_cast<std::uint8_t>(text[at + k]) & 0x3f);
  at += width;
  return c;
}

}  // namespace

std::string Utf8Error::message() const {
  if (error_len_) {
    return "invalid utf-8 sequence of " + std::to_string(*error_len_) + " bytes from index " +
           std::to_string(valid_up_to_);
  }
  return "incomplete utf-8 byte sequence from index " + std::to_string(valid_up_to_);
}

Result<void, Utf8Error> check_utf8(std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes[i] < 0x80) {
      ++i;
      continue;
    }
    PELK_TRY(const std::size_t width, valid_sequence_at(bytes, i));
    i += width;
  }
  return {};
}

Result<void, Utf8Error> check_utf8(std::string_view text) { return check_utf8(bytes_of(text)); }

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xc0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xe0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  }
}

void append_debug_char(std::string& out, char32_t c) {
  switch (c) {
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    case '\n': out += "\\n"; return;
    case '\0': out += "\\0"; return;
    case '\\': out += "\\\\"; return;
    case '"': out += "\\\""; return;
    default: break;
  }
  if (!is_printable(c)) {
    std::string digits;
    for (char32_t v = c; v != 0 || digits.empty(); v >>= 4) digits.insert(digits.begin(), kHexDigits[v & 0xf]);
    out += "\\u{" + digits + "}";
    return;
  }
  append_utf8(out, c);
}

std::string debug_quote(std::string_view text) {
  const auto bytes = bytes_of(text);
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    if (bytes[at] < 0x80 || valid_sequence_at(bytes, at).ok()) {
      append_debug_char(out, next_code_point(text, at));
      continue;
    }
    // A byte that is not part of a valid sequence, shown by its value.
    out += "\\x";
    out += kHexDigits[bytes[at] >> 4];
    out += kHexDigits[bytes[at] & 0xf];
    ++at;
  }
  out += '"';
  return out;
}

std::string quoted_cause(const ErrorPtr& source) {
  return source ? debug_quote(full_error_message(*source)) : std::string("None");
}

namespace {

bool is_ascii_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The UTF-8 forms of the White_Space characters beyond ASCII.
constexpr std::string_view kWideWhiteSpace[] = {
    "\xc2\x85",     "\xc2\xa0",     "\xe1\x9a\x80", "\xe2\x80\x80", "\xe2\x80\x81", "\xe2\x80\x82",
    "\xe2\x80\x83", "\xe2\x80\x84", "\xe2\x80\x85", "\xe2\x80\x86", "\xe2\x80\x87", "\xe2\x80\x88",
    "\xe2\x80\x89", "\xe2\x80\x8a", "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x80\xaf", "\xe2\x81\x9f",
    "\xe3\x80\x80",
};

// Every wide form is made of non-ASCII bytes, so an ASCII byte at the end
// looked at settles the question without searching the table.
std::size_t leading_white_space(std::string_view text) {
  if (text.empty()) return 0;
  if (static_cast<unsigned char>(text.front()) < 0x80) return is_ascii_white_space(text.front()) ? 1 : 0;
  for (std::string_view w : kWideWhiteSpace) {
    if (text.starts_with(w)) return w.size();
  }
  return 0;
}

std::size_t trailing_white_space(std::string_view text) {
  if (text.empty()) return 0;
  if (static_cast<unsigned char>(text.back()) < 0x80) return is_ascii_white_space(text.back()) ? 1 : 0;
  for (std::string_view w : kWideWhiteSpace) {
    if (text.ends_with(w)) return w.size();
  }
  return 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  while (std::size_t n = leading_white_space(text)) text.remove_prefix(n);
  while (std::size_t n = trailing_white_space(text)) text.remove_suffix(n);
  return text;
}

}  // namespace pelk
