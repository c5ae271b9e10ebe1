#include "pelk/base58.hpp"

#include <array>
#include <algorithm>

#include "pelk/hex.hpp"
#include "pelk/wipe.hpp"

namespace pelk {
namespace {

constexpr std::string_view kAlphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

// Each byte's digit, -1 for bytes outside the alphabet.
constexpr std::array<std::int8_t, 256> kDigits = [] {
  std::array<std::int8_t, 256> digits{};
  digits.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) digits[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return digits;
}();

std::uint32_t digit_of(char c) { return static_cast<std::uint32_t>(kDigits[static_cast<unsigned char>(c)]); }

// Digits are taken five at a time: 58^5 < 2^32, so a limb times it plus a
// carry fits in 64 bits.
constexpr std::size_t kGroupDigits = 5;
constexpr std::array<std::uint32_t, kGroupDigits + 1> kPowersOf58 = {1, 58, 3364, 195112, 11316496, 656356768};
constexpr std::uint64_t kGroupBase = kPowersOf58[kGroupDigits];
constexpr std::uint64_t kLimbBase = std::uint64_t{1} << 32;

// Limbs that n base-58 digits need: 58 < 2^5.86 and 5.86 / 32 < 3 / 16.
constexpr std::size_t limbs_for_digits(std::size_t n) { return n * 3 / 16 + 1; }

// A number in limbs, least significant first: on the stack when small, and
// wiped when done, since it may be a private key.
class Limbs {
 public:
  explicit Limbs(std::size_t capacity) {
    if (capacity > kInline) heap_.resize(capacity);
    data_ = heap_.empty() ? inline_.data() : heap_.data();
  }
  ~Limbs() { secure_wipe({reinterpret_cast<std::uint8_t*>(data_), size_ * sizeof(std::uint32_t)}); }
  Limbs(const Limbs&) = delete;
  Limbs& operator=(const Limbs&) = delete;

  std::size_t size() const { return size_; }
  std::uint32_t operator[](std::size_t i) const { return data_[i]; }

  // number = number * factor + addend, with limbs in base kBase (2^32, or
  // 58^5 while encoding).
  template <std::uint64_t kBase>
  void multiply_add(std::uint64_t factor, std::uint64_t addend) {
    std::uint32_t* const limbs = data_;
    const std::size_t size = size_;
    std::uint64_t carry = addend;
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint64_t t = limbs[i] * factor + carry;
      limbs[i] = static_cast<std::uint32_t>(t % kBase);
      carry = t / kBase;
    }
    for (; carry != 0; carry /= kBase) limbs[size_++] = static_cast<std::uint32_t>(carry % kBase);
  }

 private:
  static constexpr std::size_t kInline = 32;
  std::array<std::uint32_t, kInline> inline_;
  std::vector<std::uint32_t> heap_;
  std::uint32_t* data_;
  std::size_t size_ = 0;
};

std::size_t leading_ones(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && text[n] == '1') ++n;
  return n;
}

std::size_t leading_zeros(std::span<const std::uint8_t> bytes) {
  std::size_t n = 0;
  while (n < bytes.size() && bytes[n] == 0) ++n;
  return n;
}

// Appends the limb's last `count` base-58 digits, most significant first,
// straight into out.
void append_group(std::uint32_t limb, std::size_t count, std::string& out) {
  out.append(count, kAlphabet[0]);
  for (std::size_t at = out.size(); count-- > 0; limb /= 58) out[--at] = kAlphabet[limb % 58];
}

std::size_t digit_count(std::uint32_t limb) {
  std::size_t n = 1;
  while (n < kGroupDigits && limb >= kPowersOf58[n]) ++n;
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

bool is_base58_char(char c) { return kDigits[static_cast<unsigned char>(c)] >= 0; }

std::string base58_encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(base58_max_length(bytes.size()));
  base58_encode_to(bytes, out);
  return out;
}

void base58_encode_to(std::span<const std::uint8_t> bytes, std::string& out) {
  const std::size_t zeros = leading_zeros(bytes);
  const auto number = bytes.subspan(zeros);
  Limbs limbs(base58_max_length(number.size()) / kGroupDigits + 1);
  // Bytes are taken four at a time, the first take holding the odd ones.
  for (std::size_t at = 0, take = (number.size() - 1) % 4 + 1; at < number.size(); at += take, take = 4) {
    std::uint64_t chunk = 0;
    for (std::size_t i = 0; i < take; ++i) chunk = chunk << 8 | number[at + i];
    limbs.multiply_add<kGroupBase>(std::uint64_t{1} << (8 * take), chunk);
  }
  out.append(zeros, kAlphabet[0]);
  for (std::size_t i = limbs.size(); i-- > 0;) {
    append_group(limbs[i], i + 1 == limbs.size() ? digit_count(limbs[i]) : kGroupDigits, out);
  }
}

Result<void, Base58Error> base58_check(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (kDigits[static_cast<unsigned char>(text[i])] >= 0) continue;
    if (static_cast<unsigned char>(text[i]) >= 128) return fail(Base58Error::non_ascii_character(i));
    return fail(Base58Error::invalid_character(text[i], i));
  }
  return {};
}

std::vector<std::uint8_t> base58_decode_checked(std::string_view text) {
  const std::size_t ones = leading_ones(text);
  const std::string_view digits = text.substr(ones);
  Limbs limbs(limbs_for_digits(digits.size()));
  for (std::size_t at = 0; at < digits.size(); at += kGroupDigits) {
    const std::size_t take = std::min(kGroupDigits, digits.size() - at);
    // Each digit times its power, so that the products do not wait on
    // each other.
    std::uint64_t group = 0;
    for (std::size_t i = 0; i < take; ++i) group += std::uint64_t{digit_of(digits[at + i])} * kPowersOf58[take - 1 - i];
    limbs.multiply_add<kLimbBase>(kPowersOf58[take], group);
  }
  // The top limb's leading zero bytes are not part of the number.
  std::size_t top_bytes = 0;
  if (limbs.size() != 0) {
    for (std::uint32_t top = limbs[limbs.size() - 1]; top != 0; top >>= 8) ++top_bytes;
  }
  const std::size_t size = limbs.size() == 0 ? 0 : (limbs.size() - 1) * 4 + top_bytes;
  std::vector<std::uint8_t> out(ones + size, 0);
  for (std::size_t i = 0; i < size; ++i) {
    out[out.size() - 1 - i] = static_cast<std::uint8_t>(limbs[i / 4] >> (8 * (i % 4)));
  }
  return out;
}

Result<std::vector<std::uint8_t>, Base58Error> base58_decode(std::string_view text) {
  PELK_TRY_VOID(base58_check(text));
  return base58_decode_checked(text);
}

}  // namespace pelk
