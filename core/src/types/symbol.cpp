/*
 * Token symbols: a code of 1 to 7 letters 'A' to 'Z', packed one byte per letter with the first
 * letter lowest, plus a count of decimals. Symbol stores both in one 64-bit value, with the
 * decimals in the low byte and the code above it. from_str builds this value, while from_u64 and
 * from_bin check it. precision() returns 10 to the power of decimals, the scale that Asset uses.
 */
#include "pelk/types/symbol.hpp"

#include "pelk/secret.hpp"
#include "pelk/text.hpp"

namespace pelk {
namespace {

bool is_code_char(std::uint8_t c) { return c >= 'A' && c <= 'Z'; }

// The code checks shared by SymbolCode::from_str and the code part of
// Symbol::from_str.
Result<std::uint64_t, InvalidSymbol> code_value(std::string_view text) {
  if (text.empty()) return fail(InvalidSymbol::empty());
  // A text of 8 or more characters is refused, so the code that Symbol::from_str shifts up 8 bits
  // keeps every byte.
  if (text.size() >= 8) return fail(InvalidSymbol::too_long(std::string(text)));
  std::uint64_t value = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto c = static_cast<std::uint8_t>(text[k]);
    if (!is_code_char(c)) return fail(InvalidSymbol::char_error(std::string(text), c));
    // For example, "EOS" packs as 'E' | 'O' << 8 | 'S' << 16.
    value |= static_cast<std::uint64_t>(c) << (8 * k);
  }
  return value;
}

// Whether every character of the code's text form is 'A' to 'Z'.
bool is_valid_code(std::uint64_t code) {
  // Checks from the lowest byte upward and stops once only zero bytes remain. Zeros above the last
  // letter therefore pass, while a zero below a letter fails.
  for (; code != 0; code >>= 8) {
    if (!is_code_char(static_cast<std::uint8_t>(code & 0xff))) return false;
  }
  return true;
}

}  // namespace

InvalidSymbol InvalidSymbol::too_long(std::string name) {
  InvalidSymbol e(Kind::TooLong);
  e.text_ = shown_text(name);
  return e;
}

InvalidSymbol InvalidSymbol::char_error(std::string symbol, char32_t c) {
  InvalidSymbol e(Kind::CharError);
  e.text_ = std::move(symbol);
  e.character_ = c;
  return e;
}

InvalidSymbol InvalidSymbol::parse_precision_error(ParseIntError source) {
  InvalidSymbol e(Kind::ParsePrecisionError);
  e.source_ = make_cause(std::move(source));
  return e;
}

InvalidSymbol InvalidSymbol::precision_error(std::uint8_t given) {
  InvalidSymbol e(Kind::PrecisionError);
  e.given_ = given;
  return e;
}

InvalidSymbol InvalidSymbol::invalid_u64_representation(std::uint64_t value) {
  InvalidSymbol e(Kind::InvalidU64Representation);
  e.value_ = value;
  return e;
}

std::string InvalidSymbol::message() const {
  switch (kind_) {
    case Kind::Empty: return "creating symbol from empty string";
    case Kind::TooLong: return "symbol name longer than 7 characters: \"" + text_ + "\"";
    case Kind::MissingComma: return "missing comma in symbol";
    case Kind::CharError: {
      std::string c;
      append_utf8(c, character_);
      return "invalid char '" + c + "' in symbol \"" + text_ + "\"";
    }
    case Kind::ParsePrecisionError: return "could not parse precision for symbol";
    case Kind::PrecisionError:
      return "given precision " + std::to_string(given_) + " should be <= max precision " +
             std::to_string(kMaxPrecision);
    case Kind::InvalidU64Representation:
      return "invalid u64 representation: " + std::to_string(value_) + " cannot be turned into a valid symbol";
  }
  return {};
}

std::string symbol_code_to_string(std::uint64_t value) {
  std::string out;
  // Emits bytes lowest first, matching code_value's packing, until the rest of the value is zero.
  for (; value != 0; value >>= 8) append_utf8(out, static_cast<char32_t>(value & 0xff));
  return out;
}

Result<SymbolCode, InvalidSymbol> SymbolCode::from_str(std::string_view text) {
  PELK_TRY(const std::uint64_t value, code_value(text));
  return SymbolCode(value);
}

Result<SymbolCode, SerializeError> SymbolCode::from_bin(ByteStream& stream) {
  PELK_TRY(const std::uint64_t value, stream.read_le<std::uint64_t>());
  return SymbolCode(value);
}

Result<Symbol, InvalidSymbol> Symbol::from_str(std::string_view text) {
  text = trim_white_space(text);
  if (text.empty()) return fail(InvalidSymbol::empty());
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return fail(InvalidSymbol::missing_comma());
  // For example, "4,EOS" gives precision 4. The part before the comma must parse as an 8-bit
  // unsigned value before the kMaxPrecision check runs.
  PELK_TRY(const std::uint8_t precision, parse_int<std::uint8_t>(text.substr(0, comma)),
           InvalidSymbol::parse_precision_error);
  if (precision > InvalidSymbol::kMaxPrecision) return fail(InvalidSymbol::precision_error(precision));
  PELK_TRY(const std::uint64_t code, code_value(text.substr(comma + 1)));
  // "4,EOS" becomes the packed code shifted up one byte, with 4 in the low byte.
  return Symbol(code << 8 | precision);
}

Result<Symbol, InvalidSymbol> Symbol::from_u64(std::uint64_t value) {
  // A stored value is refused if its low byte exceeds kMaxPrecision or if is_valid_code rejects
  // the bytes above it.
  if ((value & 0xff) > InvalidSymbol::kMaxPrecision || !is_valid_code(value >> 8)) {
    return fail(InvalidSymbol::invalid_u64_representation(value));
  }
  return Symbol(value);
}

std::int64_t Symbol::precision() const {
  std::int64_t power = 1;
  // Decimals 4 gives 10000. from_str and from_u64 cap the decimals at kMaxPrecision.
  for (std::uint8_t i = 0; i < decimals(); ++i) power *= 10;
  return power;
}

std::string Symbol::to_string() const { return std::to_string(decimals()) + "," + code().to_string(); }

Result<Symbol, SerializeError> Symbol::from_bin(ByteStream& stream) {
  PELK_TRY(const std::uint64_t value, stream.read_le<std::uint64_t>());
  // An invalid packed value read from a stream is wrapped as a SerializeError.
  PELK_TRY(const Symbol symbol, from_u64(value), [](InvalidSymbol e) {
    return SerializeError(SerializeError::Kind::InvalidSymbol, make_cause(std::move(e)));
  });
  return symbol;
}

}  // namespace pelk
