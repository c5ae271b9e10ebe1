/*
 * Parses, prints and serializes token amounts: an Asset pairs a signed integer amount, counted in
 * the smallest unit, with a Symbol whose decimals place the point. A text such as "1.2345 EOS"
 * becomes amount 12345 with symbol "4,EOS", and to_string turns it back. to_bin writes the amount
 * little-endian and then the symbol, and from_bin reads them in that same order. Both from_str and
 * from_bin apply in_range, and ExtendedAsset writes a contract Name after the asset.
 */
#include "pelk/types/asset.hpp"

#include "pelk/secret.hpp"
#include "pelk/text.hpp"

namespace pelk {
namespace {

// The bound is symmetric: amounts from -kMaxAmount to kMaxAmount pass. from_str checks it after
// parsing, and from_bin checks it after reading.
bool in_range(std::int64_t amount) { return amount >= -Asset::kMaxAmount && amount <= Asset::kMaxAmount; }

// The amount of "{integer}.{fraction}" at precision P, where 10^P = scale.
Result<std::int64_t, InvalidAsset> decimal_amount(std::string_view amount_text, std::size_t point,
                                                  std::int64_t scale) {
  PELK_TRY(const std::int64_t integer, parse_int<std::int64_t>(amount_text.substr(0, point)),
           InvalidAsset::parse_amount);
  // A sign in the fraction would flip or shift the amount ("1.-5", "1.+5"),
  // so the fraction is digits only.
  const std::string_view fraction_text = amount_text.substr(point + 1);
  // fraction_text is never empty here, because from_str refuses a point that has no digit after it
  // before it calls this function.
  if (fraction_text.front() == '+' || fraction_text.front() == '-') {
    return fail(InvalidAsset::parse_amount(ParseIntError(ParseIntError::Kind::InvalidDigit)));
  }
  PELK_TRY(const std::int64_t fraction, parse_int<std::int64_t>(fraction_text), InvalidAsset::parse_amount);

  // The integer part carries the sign, so "-0.5" needs it taken from the text.
  std::int64_t amount;
  const bool negative = amount_text.front() == '-';
  // With scale 10000, "-1.2345" gives -1 * 10000 - 2345 = -12345, and "1.2345" gives 10000 + 2345
  // = 12345. An overflow in either step fails with the whole amount text.
  if (__builtin_mul_overflow(integer, scale, &amount) ||
      (negative ? __builtin_sub_overflow(amount, fraction, &amount)
                : __builtin_add_overflow(amount, fraction, &amount))) {
    return fail(InvalidAsset::amount_overflow(std::string(amount_text)));
  }
  return amount;
}

}  // namespace

InvalidAsset InvalidAsset::parse_amount(ParseIntError source) {
  InvalidAsset e(Kind::ParseAmount);
  e.source_ = make_cause(std::move(source));
  return e;
}

InvalidAsset InvalidAsset::amount_overflow(std::string amount) {
  InvalidAsset e(Kind::AmountOverflow);
  e.amount_ = shown_text(amount);
  return e;
}

InvalidAsset InvalidAsset::invalid_symbol(pelk::InvalidSymbol source) {
  InvalidAsset e(Kind::InvalidSymbol);
  e.source_ = make_cause(std::move(source));
  return e;
}

std::string InvalidAsset::message() const {
  switch (kind_) {
    case Kind::MissingSpace: return "asset amount and symbol should be separated with space";
    case Kind::MissingDecimal: return "missing decimal fraction after decimal point";
    case Kind::ParseAmount: return "could not parse amount for asset";
    case Kind::AmountOverflow: return "amount overflow for: " + amount_;
    case Kind::AmountOutOfRange: return "amount out of range, max is 2^62-1";
    case Kind::InvalidSymbol: return "could not parse symbol from asset string";
  }
  return {};
}

// Splits at the first space: the amount comes before it, and the trimmed code comes after it. The
// checks run in a fixed order (space, trailing point, symbol, amount, range), so a text fails with
// the first error it reaches.
Result<Asset, InvalidAsset> Asset::from_str(std::string_view text) {
  text = trim_white_space(text);
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return fail(InvalidAsset::missing_space());
  const std::string_view amount_text = text.substr(0, blank);
  const std::string_view code_text = trim_white_space(text.substr(blank + 1));

  const std::size_t point = amount_text.find('.');
  if (point != std::string_view::npos && point + 1 == amount_text.size()) {
    return fail(InvalidAsset::missing_decimal());
  }
  // The number of digits after the point becomes the symbol's decimals. For example, "1.50 X" has
  // 2, and a text with no point has 0.
  const std::size_t decimals = point == std::string_view::npos ? 0 : amount_text.size() - point - 1;

  // The symbol comes first, so that a fraction of more than 18 digits is a
  // precision error rather than an amount error.
  std::string symbol_text = std::to_string(decimals);
  symbol_text += ',';
  symbol_text += code_text;
  PELK_TRY(const Symbol symbol, Symbol::from_str(symbol_text), InvalidAsset::invalid_symbol);

  std::int64_t amount;
  if (point == std::string_view::npos) {
    PELK_TRY(amount, parse_int<std::int64_t>(amount_text), InvalidAsset::parse_amount);
  } else {
    // symbol.precision() is 10 to the power of decimals, the scale that decimal_amount multiplies
    // the integer part by.
    PELK_TRY(amount, decimal_amount(amount_text, point, symbol.precision()));
  }
  // An amount that fits in int64 but exceeds kMaxAmount gets the out-of-range error rather than
  // the overflow error.
  if (!in_range(amount)) return fail(InvalidAsset::amount_out_of_range());
  return Asset(amount, symbol);
}

std::string Asset::to_string() const {
  const std::uint8_t decimals = symbol_.decimals();
  const auto scale = static_cast<std::uint64_t>(symbol_.precision());
  // The magnitude is taken in unsigned arithmetic, so negating the amount cannot overflow. The
  // sign is written separately at the end.
  std::uint64_t magnitude = amount_ < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(amount_)
                                        : static_cast<std::uint64_t>(amount_);
  // Built backwards: the fraction, the point, the integer part, the sign.
  char buffer[48];
  char* const end = buffer + sizeof buffer;
  char* at = end;
  // Exactly decimals digits are written, with leading zeros kept. Amount 5 at 4 decimals prints
  // "0.0005", and -12345 prints "-1.2345".
  if (decimals > 0) {
    std::uint64_t fraction = magnitude % scale;
    for (std::uint8_t i = 0; i < decimals; ++i, fraction /= 10) *--at = static_cast<char>('0' + fraction % 10);
    *--at = '.';
  }
  std::uint64_t integer = magnitude / scale;
  // A do-while is used so that an integer part of zero still prints one "0".
  do {
    *--at = static_cast<char>('0' + integer % 10);
    integer /= 10;
  } while (integer != 0);
  if (amount_ < 0) *--at = '-';

  std::string out(at, end);
  out += ' ';
  out += symbol_.code().to_string();
  return out;
}

void Asset::to_bin(Bytes& out) const {
  out.append_le(amount_);
  symbol_.to_bin(out);
}

Result<Asset, SerializeError> Asset::from_bin(ByteStream& stream) {
  PELK_TRY(const std::int64_t amount, stream.read_le<std::int64_t>());
  PELK_TRY(const Symbol symbol, Symbol::from_bin(stream));
  // The range is checked only after the symbol has been read, so a refused amount has already
  // consumed both fields from the stream.
  if (!in_range(amount)) {
    return fail(SerializeError(SerializeError::Kind::InvalidAsset, make_cause(InvalidAsset::amount_out_of_range())));
  }
  return Asset(amount, symbol);
}

void ExtendedAsset::to_bin(Bytes& out) const {
  quantity.to_bin(out);
  contract.to_bin(out);
}

// Reads in to_bin's order: first the asset, then the contract name.
Result<ExtendedAsset, SerializeError> ExtendedAsset::from_bin(ByteStream& stream) {
  PELK_TRY(const Asset quantity, Asset::from_bin(stream));
  PELK_TRY(const Name contract, Name::from_bin(stream));
  return ExtendedAsset{quantity, contract};
}

}  // namespace pelk
