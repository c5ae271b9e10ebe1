/*
 * Encodes account names of up to 13 characters into a 64-bit value and decodes them back. from_str
 * packs the text with value_of and accepts it only if Name::text on that value gives back exactly
 * the same text. This round trip refuses any character outside the alphabet, a trailing '.', and a
 * 13th character above 'j'. from_bin accepts any 64-bit value without checking it.
 */
#include "pelk/types/name.hpp"

namespace pelk {
namespace {

// Bytes outside the alphabet read as '.' (code 0); normalization rejects them.
constexpr std::uint64_t char_code(char c) {
  // The codes are 1 to 5 for '1' to '5' and 6 to 31 for 'a' to 'z', so each fits in 5 bits.
  if (c >= 'a' && c <= 'z') return static_cast<std::uint64_t>(c - 'a') + 6;
  if (c >= '1' && c <= '5') return static_cast<std::uint64_t>(c - '1') + 1;
  return 0;
}

constexpr std::uint64_t value_of(std::string_view text) {
  std::uint64_t value = 0;
  const std::size_t head = text.size() < 12 ? text.size() : 12;
  // Character i fills bits 63-5i down to 59-5i; for example, "a" gives 6 << 59.
  for (std::size_t i = 0; i < head; ++i) value |= char_code(text[i]) << (64 - 5 * (i + 1));
  // The 13th character has only 4 bits, so it can be '.'-'j' only.
  if (text.size() == 13) value |= char_code(text[12]) & 0x0f;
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
  // The inverse of value_of: the low 4 bits are the 13th character, then 12 five-bit groups run
  // from the 12th character back to the first. Trailing '.' characters are then dropped.
  out.chars_[12] = detail::kNameAlphabet[v & 0x0f];
  v >>= 4;
  for (int i = 11; i >= 0; --i) {
    out.chars_[i] = detail::kNameAlphabet[v & 0x1f];
    v >>= 5;
  }
  std::uint8_t size = 13;
  while (size > 0 && out.chars_[size - 1] == '.') --size;
  out.size_ = size;
  return out;
}

bool is_normalized(std::string_view text, std::uint64_t value) { return Name(value).text().view() == text; }

Result<Name, InvalidName> Name::from_str(std::string_view text) {
  // The error, when there is one, is left to value_of's path.
  if (const auto value = detail::canonical_name_value(text)) return Name(*value);
  // After the fast path, a text over 13 characters fails first; shorter texts go through the
  // round-trip check.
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

namespace pelk::json {

Result<Name, JsonError> Deserialize<Name>::from_text(std::string_view text) {
  PELK_TRY(const Name name, Name::from_str(text), JsonError::custom_of);
  return name;
}

}  // namespace pelk::json
