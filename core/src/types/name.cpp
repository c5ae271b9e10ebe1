#include "pelk/types/name.hpp"

#include <array>
#include <optional>

namespace pelk {
namespace {

constexpr char kAlphabet[] = ".12345abcdefghijklmnopqrstuvwxyz";

// Bytes outside the alphabet read as '.' (code 0); normalization rejects them.
constexpr std::uint64_t char_code(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint64_t>(c - 'a') + 6;
  if (c >= '1' && c <= '5') return static_cast<std::uint64_t>(c - '1') + 1;
  return 0;
}

constexpr std::uint64_t value_of(std::string_view text) {
  std::uint64_t value = 0;
  const std::size_t head = text.size() < 12 ? text.size() : 12;
  for (std::size_t i = 0; i < head; ++i) value |= char_code(text[i]) << (64 - 5 * (i + 1));
  // The 13th character has only 4 bits, so it can be '.'-'j' only.
  if (text.size() == 13) value |= char_code(text[12]) & 0x0f;
  return value;
}

// Each byte's code, kNotInAlphabet for bytes outside the alphabet.
constexpr std::uint8_t kNotInAlphabet = 0xff;
constexpr auto kCodes = [] {
  std::array<std::uint8_t, 256> codes{};
  codes.fill(kNotInAlphabet);
  for (std::uint8_t code = 0; code < sizeof kAlphabet - 1; ++code) {
    codes[static_cast<unsigned char>(kAlphabet[code])] = code;
  }
  return codes;
}();

// The value text reads as when text is exactly its text form, found
// without formatting it: every byte is in the alphabet, the 13th has a code
// that fits its 4 bits, and no '.' ends the text (the text form drops
// trailing '.'). Null otherwise, the error then left to value_of's path.
constexpr std::optional<std::uint64_t> canonical_value(std::string_view text) {
  if (text.size() > 13 || (!text.empty() && text.back() == '.')) return std::nullopt;
  std::uint64_t value = 0;
  std::uint8_t seen = 0;  // every code ORed: kNotInAlphabet sets the top bits
  const std::size_t head = text.size() < 12 ? text.size() : 12;
  for (std::size_t i = 0; i < head; ++i) {
    const std::uint8_t code = kCodes[static_cast<unsigned char>(text[i])];
    seen |= code;
    value |= std::uint64_t{code} << (64 - 5 * (i + 1));
  }
  if (text.size() == 13) {
    const std::uint8_t code = kCodes[static_cast<unsigned char>(text[12])];
    if (code > 0x0f) return std::nullopt;
    value |= code;
  }
  if (seen > 0x1f) return std::nullopt;
  return value;
}

}  // namespace

std::string InvalidName::message() const {
  switch (kind_) {
    case Kind::TooLong: return "Name is longer than 13 characters: \"" + given_ + "\"";
    case Kind::InvalidNormalization:
      return "Name not properly normalized (given name: \"" + given_ + "\", normalized: \"" + normalized_ + "\")";
  }
  return {};
}

Name::Text Name::text() const {
  Text out;
  std::uint64_t v = value_;
  out.chars_[12] = kAlphabet[v & 0x0f];
  v >>= 4;
  for (int i = 11; i >= 0; --i) {
    out.chars_[i] = kAlphabet[v & 0x1f];
    v >>= 5;
  }
  std::uint8_t size = 13;
  while (size > 0 && out.chars_[size - 1] == '.') --size;
  out.size_ = size;
  return out;
}

bool is_normalized(std::string_view text, std::uint64_t value) { return Name(value).text().view() == text; }

Result<Name, InvalidName> Name::from_str(std::string_view text) {
  if (const auto value = canonical_value(text)) return Name(*value);
  if (text.size() > 13) return fail(InvalidName::too_long(text));
  const Name name(value_of(text));
  const Text normalized = name.text();
  if (normalized.view() != text) {
    return fail(InvalidName::invalid_normalization(std::string(text), std::string(normalized.view())));
  }
  return name;
}

Result<Name, SerializeError> Name::from_bin(ByteStream& stream) {
  PELK_TRY(const std::uint64_t value, stream.read_le<std::uint64_t>());
  return Name(value);
}

}  // namespace pelk
