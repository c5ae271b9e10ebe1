#pragma once
// Base58 with the alphabet
// "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz": a big-endian
// number in base 58, each leading zero byte written as "1".
//
// Both directions work on 32-bit limbs, five base-58 digits at a time; their
// cost still grows with the square of the length, so callers that take text
// from outside bound it first (key texts do, see crypto.hpp).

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

// Whether c is one of the 58 characters.
bool is_base58_char(char c);

// The most characters that n bytes encode to.
constexpr std::size_t base58_max_length(std::size_t n) { return n * 138 / 100 + 1; }

std::string base58_encode(std::span<const std::uint8_t> bytes);
// Appends the text to out. Working buffers are wiped, since the bytes may be
// a private key; so that out holds no stale copy either, give it room for
// base58_max_length more characters beforehand.
void base58_encode_to(std::span<const std::uint8_t> bytes, std::string& out);

// Fails at the first byte that is not in the alphabet, in one pass.
Result<void, Base58Error> base58_check(std::string_view text);
// The bytes of a text that base58_check accepted. Working buffers are
// wiped, since the input may be a private key; the result is the caller's.
std::vector<std::uint8_t> base58_decode_checked(std::string_view text);
// Both in turn.
Result<std::vector<std::uint8_t>, Base58Error> base58_decode(std::string_view text);

}  // namespace pelk
