#pragma once
// Base58 with the alphabet
// "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz": a big-endian
// number in base 58, each leading zero byte written as "1".

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pelk/error.hpp"
#include "pelk/result.hpp"

namespace pelk {

class Base58Error final : public Error {
 public:
  enum class Kind { InvalidCharacter, NonAsciiCharacter };

  static Base58Error invalid_character(char c, std::size_t index) { return {Kind::InvalidCharacter, c, index}; }
  static Base58Error non_ascii_character(std::size_t index) { return {Kind::NonAsciiCharacter, 0, index}; }

  Kind kind() const { return kind_; }
  // The offending ASCII character (InvalidCharacter).
  char character() const { return character_; }
  // Its position in bytes from 0.
  std::size_t index() const { return index_; }
  std::string message() const override;
  // "InvalidCharacter { character: '0', index: 0 }" style.
  std::string debug_string() const;

 private:
  Base58Error(Kind kind, char c, std::size_t index) : kind_(kind), character_(c), index_(index) {}
  Kind kind_;
  char character_;
  std::size_t index_;
};

std::string base58_encode(std::span<const std::uint8_t> bytes);

// Fails at the first byte that is not in the alphabet. Working buffers are
// wiped, since the input may be a private key; the result is the caller's.
Result<std::vector<std::uint8_t>, Base58Error> base58_decode(std::string_view text);

}  // namespace pelk
