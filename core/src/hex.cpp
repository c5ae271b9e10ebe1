#include "pelk/hex.hpp"

#include "pelk/text.hpp"

namespace pelk {
namespace {

constexpr char kDigits[] = "0123456789abcdef";

int nibble(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes pairs into out (sized text.size() / 2); the first non-digit fails.
Result<void, HexError> decode_pairs(std::string_view text, std::uint8_t* out) {
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    int high = nibble(static_cast<unsigned char>(text[i]));
    if (high < 0) return fail(HexError::invalid_character(static_cast<unsigned char>(text[i]), i));
    int low = nibble(static_cast<unsigned char>(text[i + 1]));
    if (low < 0) return fail(HexError::invalid_character(static_cast<unsigned char>(text[i + 1]), i + 1));
    out[i / 2] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return {};
}

}  // namespace

std::string HexError::message() const {
  switch (kind_) {
    case Kind::InvalidCharacter:
      return "Invalid character " + quote_char(character_) + " at position " + std::to_string(index_);
    case Kind::OddLength: return "Odd number of digits";
    case Kind::InvalidLength: return "Invalid string length";
  }
  return {};
}

void append_hex(std::string& out, std::span<const std::uint8_t> bytes) {
  std::size_t at = out.size();
  out.resize(at + bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out[at++] = kDigits[b >> 4];
    out[at++] = kDigits[b & 0x0f];
  }
}

std::string to_hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  append_hex(out, bytes);
  return out;
}

Result<std::vector<std::uint8_t>, HexError> from_hex(std::string_view text) {
  if (text.size() % 2 != 0) return fail(HexError::odd_length());
  std::vector<std::uint8_t> out(text.size() / 2);
  PELK_TRY_VOID(decode_pairs(text, out.data()));
  return out;
}

Result<void, HexError> from_hex_exact(std::string_view text, std::span<std::uint8_t> out) {
  if (text.size() % 2 != 0) return fail(HexError::odd_length());
  std::vector<std::uint8_t> decoded(text.size() / 2);
  PELK_TRY_VOID(decode_pairs(text, decoded.data()));
  if (decoded.size() != out.size()) return fail(HexError::invalid_length());
  std::copy(decoded.begin(), decoded.end(), out.begin());
  return {};
}

std::string quote_char(char32_t c) {
  std::string out = "'";
  if (c == '\'') {
    out += "\\'";
  } else if (c == '"') {
    out += '"';
  } else {
    append_debug_char(out, c);
  }
  out += '\'';
  return out;
}

}  // namespace pelk
