#include "pelk/hex.hpp"

#include <algorithm>

#include "pelk/text.hpp"

namespace pelk {
namespace {

// Digits are made, told and valued by arithmetic alone, without branches or
// tables, so that the compiler handles many at once: large data (a
// contract's code) goes to and from hex faster than the interpreter's
// bytes.hex and bytes.fromhex.
char digit(std::uint8_t value) { return static_cast<char>(value < 10 ? '0' + value : 'a' - 10 + value); }

// 1 for a digit of either case, else 0: a number, not a bool, as the
// compiler vectorizes no reduction of bools.
std::uint8_t is_digit(std::uint8_t c) {
  const std::uint8_t decimal = static_cast<std::uint8_t>(c - '0') < 10;
  const std::uint8_t letter = static_cast<std::uint8_t>((c | 0x20) - 'a') < 6;
  return decimal | letter;
}

// A digit's value: its low four bits, and 9 more for a letter (bit 6 set).
std::uint8_t digit_value(std::uint8_t c) { return static_cast<std::uint8_t>((c & 0x0f) + 9 * (c >> 6)); }

// Pairs are decoded in blocks; a block that holds a non-digit is looked at
// again for the first one.
constexpr std::size_t kBlockPairs = 64;

HexError first_non_digit(std::string_view text, std::size_t from) {
  std::size_t at = from;
  while (is_digit(static_cast<std::uint8_t>(text[at]))) ++at;
  return HexError::invalid_character(static_cast<unsigned char>(text[at]), at);
}

// Decodes pairs into out (sized text.size() / 2); the first non-digit fails.
Result<void, HexError> decode_pairs(std::string_view text, std::uint8_t* out) {
  const auto* in = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t pairs = text.size() / 2;
  for (std::size_t start = 0; start < pairs; start += kBlockPairs) {
    const std::size_t end = std::min(pairs, start + kBlockPairs);
    std::uint8_t all_digits = 1;
    for (std::size_t i = start; i < end; ++i) {
      const std::uint8_t high = in[2 * i];
      const std::uint8_t low = in[2 * i + 1];
      all_digits &= is_digit(high) & is_digit(low);
      out[i] = static_cast<std::uint8_t>(digit_value(high) << 4 | digit_value(low));
    }
    if (all_digits == 0) return fail(first_non_digit(text, 2 * start));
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
  const std::size_t start = out.size();
  out.resize(start + bytes.size() * 2);
  write_hex(bytes, out.data() + start);
}

void write_hex(std::span<const std::uint8_t> bytes, char* out) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out[2 * i] = digit(bytes[i] >> 4);
    out[2 * i + 1] = digit(bytes[i] & 0x0f);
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
