#pragma once
// Token symbols: a code of up to seven capital letters, and a symbol that adds
// the precision (the number of decimal places, 0 to 18).

#include <cstdint>
#include <string>
#include <string_view>

#include "pelk/abiserializable.hpp"
#include "pelk/error.hpp"
#include "pelk/parse.hpp"
#include "pelk/result.hpp"

namespace pelk {

class InvalidSymbol final : public Error {
 public:
  enum class Kind {
    Empty,
    TooLong,
    MissingComma,
    CharError,
    ParsePrecisionError,
    PrecisionError,
    InvalidU64Representation,
  };

  static constexpr std::uint8_t kMaxPrecision = 18;

  static InvalidSymbol empty() { return InvalidSymbol(Kind::Empty); }
  static InvalidSymbol too_long(std::string name);
  static InvalidSymbol missing_comma() { return InvalidSymbol(Kind::MissingComma); }
  static InvalidSymbol char_error(std::string symbol, char32_t c);
  static InvalidSymbol parse_precision_error(ParseIntError source);
  static InvalidSymbol precision_error(std::uint8_t given);
  static InvalidSymbol invalid_u64_representation(std::uint64_t value);

  Kind kind() const { return kind_; }
  // The code text (TooLong, CharError).
  const std::string& text() const { return text_; }
  // The offending character (CharError).
  char32_t character() const { return character_; }
  // The precision read and the largest allowed (PrecisionError).
  std::uint8_t given() const { return given_; }
  std::uint8_t max() const { return kMaxPrecision; }
  // The 64-bit value (InvalidU64Representation).
  std::uint64_t value() const { return value_; }

  std::string message() const override;
  const Error* cause() const override { return source_.get(); }

 private:
  explicit InvalidSymbol(Kind kind) : kind_(kind) {}
  Kind kind_;
  std::string text_;
  char32_t character_ = 0;
  std::uint8_t given_ = 0;
  std::uint64_t value_ = 0;
  ErrorPtr source_;
};

// The characters of a code value, least significant byte first, up to the
// highest non-zero byte (a zero byte below it gives the character 0).
std::string symbol_code_to_string(std::uint64_t value);

class SymbolCode {
 public:
  constexpr SymbolCode() = default;
  constexpr explicit SymbolCode(std::uint64_t value) : value_(value) {}

  // One to seven bytes, each 'A' to 'Z'; the first character goes into the
  // least significant byte.
  static Result<SymbolCode, InvalidSymbol> from_str(std::string_view text);

  constexpr std::uint64_t value() const { return value_; }
  std::string to_string() const { return symbol_code_to_string(value_); }

  void to_bin(Bytes& out) const { out.append_le(value_); }
  // Any 64 bits: a code read from binary is not checked.
  static Result<SymbolCode, SerializeError> from_bin(ByteStream& stream);

  template <class W>
  void serialize(W& w) const { w.string(to_string()); }

  friend constexpr bool operator==(SymbolCode, SymbolCode) = default;

 private:
  std::uint64_t value_ = 0;
};

// The precision in the low byte, the code in the seven bytes above it. Every
// Symbol has a precision of at most 18 and a code of 'A' to 'Z' only (maybe
// empty).
class Symbol {
 public:
  constexpr Symbol() = default;

  // "{precision},{code}", e.g. "4,EOS", with surrounding white space
  // allowed; neither part is trimmed on its own.
  static Result<Symbol, InvalidSymbol> from_str(std::string_view text);
  static Result<Symbol, InvalidSymbol> from_u64(std::uint64_t value);

  constexpr std::uint64_t value() const { return value_; }
  // The number of decimal places.
  constexpr std::uint8_t decimals() const { return static_cast<std::uint8_t>(value_ & 0xff); }
  // 10 to the power of the number of decimal places (1 for 0, 10^18 for 18).
  std::int64_t precision() const;
  constexpr SymbolCode code() const { return SymbolCode(value_ >> 8); }

  // "4,EOS".
  std::string to_string() const;

  void to_bin(Bytes& out) const { out.append_le(value_); }
  // Checked as from_u64 does; fails with the InvalidSymbol kind.
  static Result<Symbol, SerializeError> from_bin(ByteStream& stream);

  template <class W>
  void serialize(W& w) const { w.string(to_string()); }

  friend constexpr bool operator==(Symbol, Symbol) = default;

 private:
  constexpr explicit Symbol(std::uint64_t value) : value_(value) {}
  std::uint64_t value_ = 0;
};

}  // namespace pelk
