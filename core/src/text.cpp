#include "pelk/text.hpp"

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

// Characters that debug forms escape although they are not control codes:
// spaces other than the blank, format characters, line and paragraph
// separators, private-use characters and noncharacters.
bool is_invisible(char32_t c) {
  return c == 0xa0 || c == 0xad || (c >= 0x600 && c <= 0x605) || c == 0x61c || c == 0x6dd || c == 0x70f ||
         c == 0x1680 || c == 0x180e || (c >= 0x2000 && c <= 0x200f) || (c >= 0x2028 && c <= 0x202f) ||
         (c >= 0x205f && c <= 0x206f) || c == 0x3000 || c == 0xfeff || (c >= 0xfff9 && c <= 0xfffb) ||
         (c >= 0xe000 && c <= 0xf8ff) || c == 0xfffe || c == 0xffff || c == 0x110bd || c == 0x110cd ||
         (c >= 0x1bca0 && c <= 0x1bca3) || (c >= 0x1d173 && c <= 0x1d17a) || c >= 0xe0000;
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
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t first = bytes[i];
    const int width = sequence_width(first);
    if (width == 1) {
      ++i;
      continue;
    }
    if (width == 0) return fail(Utf8Error(i, 1));
    // Check each following byte; running out of input is "incomplete".
    for (int k = 1; k < width; ++k) {
      if (i + k >= n) return fail(Utf8Error(i, std::nullopt));
      const bool ok = k == 1 ? second_byte_ok(first, bytes[i + 1]) : is_continuation(bytes[i + k]);
      if (!ok) return fail(Utf8Error(i, static_cast<std::uint8_t>(k)));
    }
    i += width;
  }
  return {};
}

Result<void, Utf8Error> check_utf8(std::string_view text) {
  return check_utf8(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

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
  if (c < 0x20 || (c >= 0x7f && c < 0xa0) || is_invisible(c)) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string digits;
    for (char32_t v = c; v != 0 || digits.empty(); v >>= 4) digits.insert(digits.begin(), kHex[v & 0xf]);
    out += "\\u{" + digits + "}";
    return;
  }
  append_utf8(out, c);
}

std::string debug_quote(std::string_view text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) append_debug_char(out, next_code_point(text, at));
  out += '"';
  return out;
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
