#include "pelk/base58.hpp"

#include <array>

#include "pelk/hex.hpp"
#include "pelk/secret.hpp"

namespace pelk {
namespace {

constexpr std::string_view kAlphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

constexpr std::array<std::int8_t, 128> make_digits() {
  std::array<std::int8_t, 128> digits{};
  digits.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) digits[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return digits;
}
constexpr std::array<std::int8_t, 128> kDigits = make_digits();

std::size_t leading(std::string_view text, char c) {
  std::size_t n = 0;
  while (n < text.size() && text[n] == c) ++n;
  return n;
}

std::size_t leading_zeros(std::span<const std::uint8_t> bytes) {
  std::size_t n = 0;
  while (n < bytes.size() && bytes[n] == 0) ++n;
  return n;
}

}  // namespace

std::string Base58Error::message() const {
  switch (kind_) {
    case Kind::InvalidCharacter:
      return "provided string contained invalid character " + quote_char(static_cast<unsigned char>(character_)) +
             " at byte " + std::to_string(index_);
    case Kind::NonAsciiCharacter:
      return "provided string contained non-ascii character starting at byte " + std::to_string(index_);
  }
  return {};
}

std::string Base58Error::debug_string() const {
  switch (kind_) {
    case Kind::InvalidCharacter:
      return "InvalidCharacter { character: " + quote_char(static_cast<unsigned char>(character_)) +
             ", index: " + std::to_string(index_) + " }";
    case Kind::NonAsciiCharacter: return "NonAsciiCharacter { index: " + std::to_string(index_) + " }";
  }
  return {};
}

std::string base58_encode(std::span<const std::uint8_t> bytes) {
  const std::size_t zeros = leading_zeros(bytes);
  // Base-58 digits, least significant first; log(256) / log(58) < 1.37.
  std::vector<std::uint8_t> digits;
  digits.reserve((bytes.size() - zeros) * 137 / 100 + 1);
  WipeOnExit wipe_digits(digits);
  for (std::size_t i = zeros; i < bytes.size(); ++i) {
    std::uint32_t carry = bytes[i];
    for (std::uint8_t& d : digits) {
      carry += static_cast<std::uint32_t>(d) << 8;
      d = static_cast<std::uint8_t>(carry % 58);
      carry /= 58;
    }
    while (carry > 0) {
      digits.push_back(static_cast<std::uint8_t>(carry % 58));
      carry /= 58;
    }
  }
  std::string out(zeros, '1');
  out.reserve(zeros + digits.size());
  for (auto d = digits.rbegin(); d != digits.rend(); ++d) out += kAlphabet[*d];
  return out;
}

Result<std::vector<std::uint8_t>, Base58Error> base58_decode(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 128) return fail(Base58Error::non_ascii_character(i));
    if (kDigits[c] < 0) return fail(Base58Error::invalid_character(text[i], i));
  }
  const std::size_t ones = leading(text, '1');
  // Bytes, least significant first; log(58) / log(256) < 0.733.
  std::vector<std::uint8_t> number;
  number.reserve((text.size() - ones) * 733 / 1000 + 1);
  WipeOnExit wipe_number(number);
  for (std::size_t i = ones; i < text.size(); ++i) {
    std::uint32_t carry = static_cast<std::uint32_t>(kDigits[static_cast<unsigned char>(text[i])]);
    for (std::uint8_t& b : number) {
      carry += static_cast<std::uint32_t>(b) * 58;
      b = static_cast<std::uint8_t>(carry & 0xff);
      carry >>= 8;
    }
    while (carry > 0) {
      number.push_back(static_cast<std::uint8_t>(carry & 0xff));
      carry >>= 8;
    }
  }
  std::vector<std::uint8_t> out(ones + number.size(), 0);
  std::copy(number.rbegin(), number.rend(), out.begin() + static_cast<std::ptrdiff_t>(ones));
  return out;
}

}  // namespace pelk
