#pragma once
// Lower-case hex, and the hex decoder's error with its fixed texts.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pelk/error.hpp"
#include "pelk/result.hpp"

namespace pelk {

class HexError final : public Error {
 public:
  enum class Kind { InvalidCharacter, OddLength, InvalidLength };

  static HexError invalid_character(char32_t c, std::size_t index) { return {Kind::InvalidCharacter, c, index}; }
  static HexError odd_length() { return {Kind::OddLength, 0, 0}; }
  static HexError invalid_length() { return {Kind::InvalidLength, 0, 0}; }

  Kind kind() const { return kind_; }
  char32_t character() const { return character_; }
  std::size_t index() const { return index_; }
  std::string message() const override;

 private:
  HexError(Kind kind, char32_t c, std::size_t index) : kind_(kind), character_(c), index_(index) {}
  Kind kind_;
  char32_t character_;
  std::size_t index_;
};

std::string to_hex(std::span<const std::uint8_t> bytes);
void append_hex(std::string& out, std::span<const std::uint8_t> bytes);
// Writes the 2 * bytes.size() digits at out.
void write_hex(std::span<const std::uint8_t> bytes, char* out);

// Decodes hex of either case: the odd-length error first, then the first
// byte that is not a hex digit.
Result<std::vector<std::uint8_t>, HexError> from_hex(std::string_view text);

// Decodes into exactly out.size() bytes; characters are checked before the
// length, which fails with the wrong-length error.
Result<void, HexError> from_hex_exact(std::string_view text, std::span<std::uint8_t> out);

// A character quoted in single quotes the way the hex decoder's message shows
// it: escapes for ', \, tab, CR, LF and NUL, and \u{..} for other
// non-printable characters.
std::string quote_char(char32_t c);

}  // namespace pelk
