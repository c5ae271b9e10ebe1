#pragma once
// The chain's 64-bit name of accounts, actions, permissions and tables, with
// its text form of at most 13 characters over ".12345abcdefghijklmnopqrstuvwxyz".

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pelk/abiserializable.hpp"
#include "pelk/error.hpp"
#include "pelk/json/error.hpp"
#include "pelk/json/record.hpp"
#include "pelk/result.hpp"
#include "pelk/secret.hpp"

namespace pelk {
namespace detail {

inline constexpr char kNameAlphabet[] = ".12345abcdefghijklmnopqrstuvwxyz";

// Each byte's code, kNotInNameAlphabet for bytes outside the alphabet.
inline constexpr std::uint8_t kNotInNameAlphabet = 0xff;
constexpr std::array<std::uint8_t, 256> name_codes() {
  std::array<std::uint8_t, 256> codes{};
  codes.fill(kNotInNameAlphabet);
  for (std::uint8_t code = 0; code < sizeof kNameAlphabet - 1; ++code) {
    codes[static_cast<unsigned char>(kNameAlphabet[code])] = code;
  }
  return codes;
}
inline constexpr std::array<std::uint8_t, 256> kNameCodes = name_codes();

// The value text reads as when text is exactly its text form, found
// without formatting it: every byte is in the alphabet, the 13th has a code
// that fits its 4 bits, and no '.' ends the text (the text form drops
// trailing '.'). Null otherwise.
constexpr std::optional<std::uint64_t> canonical_name_value(std::string_view text) {
  if (text.size() > 13 || (!text.empty() && text.back() == '.')) return std::nullopt;
  std::uint64_t value = 0;
  std::uint8_t seen = 0;  // every code ORed: kNotInNameAlphabet sets the top bits
  const std::size_t head = text.size() < 12 ? text.size() : 12;
  for (std::size_t i = 0; i < head; ++i) {
    const std::uint8_t code = kNameCodes[static_cast<unsigned char>(text[i])];
    seen |= code;
    value |= std::uint64_t{code} << (64 - 5 * (i + 1));
  }
  if (text.size() == 13) {
    const std::uint8_t code = kNameCodes[static_cast<unsigned char>(text[12])];
    if (code > 0x0f) return std::nullopt;
    value |= code;
  }
  if (seen > 0x1f) return std::nullopt;
  return value;
}

// Not constexpr: a name literal that is no name's exact text form calls it,
// and so does not compile.
void name_literal_is_not_normalized();

}  // namespace detail

class InvalidName final : public Error {
 public:
  enum class Kind { TooLong, InvalidNormalization };

  // The text is quoted unless it may hold a private key.
  static InvalidName too_long(std::string_view name) { return {Kind::TooLong, shown_text(name), {}}; }
  static InvalidName invalid_normalization(std::string given, std::string normalized) {
    return {Kind::InvalidNormalization, std::move(given), std::move(normalized)};
  }

  Kind kind() const { return kind_; }
  // The text given.
  const std::string& name() const { return given_; }
  // The text form of the value the text was read as (InvalidNormalization).
  const std::string& normalized() const { return normalized_; }
  std::string message() const override;

 private:
  InvalidName(Kind kind, std::string given, std::string normalized)
      : kind_(kind), given_(std::move(given)), normalized_(std::move(normalized)) {}
  Kind kind_;
  std::string given_;
  std::string normalized_;
};

class Name {
 public:
  constexpr Name() = default;
  constexpr explicit Name(std::uint64_t value) : value_(value) {}

  // Parses a text: at most 13 bytes, and it must be the exact text form of
  // the value it reads as.
  static Result<Name, InvalidName> from_str(std::string_view text);
  // The same for a text written in the code, read at compile time; a text
  // that from_str refuses does not compile.
  static consteval Name from_literal(std::string_view text) {
    const std::optional<std::uint64_t> value = detail::canonical_name_value(text);
    if (!value) detail::name_literal_is_not_normalized();
    return Name(*value);
  }

  constexpr std::uint64_t value() const { return value_; }

  // The text form, built without allocation into a 13-character buffer.
  class Text {
   public:
    std::string_view view() const { return {chars_, size_}; }
    operator std::string_view() const { return view(); }

   private:
    friend class Name;
    char chars_[13];
    std::uint8_t size_ = 0;
  };
  Text text() const;
  std::string to_string() const { return std::string(text().view()); }

  void to_bin(Bytes& out) const { out.append_le(value_); }
  static Result<Name, SerializeError> from_bin(ByteStream& stream);

  template <class W>
  void serialize(W& w) const { w.string(text().view()); }

  friend constexpr bool operator==(Name, Name) = default;
  // Compares the text form byte for byte: "eosio." does not equal eosio.
  friend bool operator==(Name name, std::string_view text) { return name.text().view() == text; }

 private:
  std::uint64_t value_ = 0;
};

// Whether the text form of value is exactly text.
bool is_normalized(std::string_view text, std::uint64_t value);

}  // namespace pelk

namespace pelk::json {

// A name: a borrowed string given to Name::from_str; a rejected text fails
// with the name error's message.
template <>
struct Deserialize<Name> {
  template <class De>
  static Result<Name, JsonError> read(De& de) {
    PELK_TRY(const std::string_view text, BorrowedStr::read(de));
    return from_text(text);
  }

 private:
  static Result<Name, JsonError> from_text(std::string_view text);
};

}  // namespace pelk::json

template <>
struct std::hash<pelk::Name> {
  std::size_t operator()(pelk::Name name) const noexcept { return std::hash<std::uint64_t>{}(name.value()); }
};
