#pragma once
// The chain's 64-bit name of accounts, actions, permissions and tables, with
// its text form of at most 13 characters over ".12345abcdefghijklmnopqrstuvwxyz".

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "pelk/abiserializable.hpp"
#include "pelk/error.hpp"
#include "pelk/result.hpp"
#include "pelk/secret.hpp"

namespace pelk {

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

template <>
struct std::hash<pelk::Name> {
  std::size_t operator()(pelk::Name name) const noexcept { return std::hash<std::uint64_t>{}(name.value()); }
};
