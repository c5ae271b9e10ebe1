#pragma once
// Assets: an amount counted in the smallest unit of its symbol (1.0000 EOS is
// 10000 at precision 4), and the extended asset that adds the issuing
// contract.

#include <cstdint>
#include <string>
#include <string_view>

#include "pelk/abiserializable.hpp"
#include "pelk/error.hpp"
#include "pelk/parse.hpp"
#include "pelk/result.hpp"
#include "pelk/types/name.hpp"
#include "pelk/types/symbol.hpp"

namespace pelk {

class InvalidAsset final : public Error {
 public:
  enum class Kind { MissingSpace, MissingDecimal, ParseAmount, AmountOverflow, AmountOutOfRange, InvalidSymbol };

  static InvalidAsset missing_space() { return InvalidAsset(Kind::MissingSpace); }
  static InvalidAsset missing_decimal() { return InvalidAsset(Kind::MissingDecimal); }
  static InvalidAsset parse_amount(ParseIntError source);
  static InvalidAsset amount_overflow(std::string amount);
  static InvalidAsset amount_out_of_range() { return InvalidAsset(Kind::AmountOutOfRange); }
  static InvalidAsset invalid_symbol(pelk::InvalidSymbol source);

  Kind kind() const { return kind_; }
  // The amount text (AmountOverflow).
  const std::string& amount() const { return amount_; }
  std::string message() const override;
  const Error* cause() const override { return source_.get(); }

 private:
  explicit InvalidAsset(Kind kind) : kind_(kind) {}
  Kind kind_;
  std::string amount_;
  ErrorPtr source_;
};

class Asset {
 public:
  // Amounts lie in -kMaxAmount to kMaxAmount.
  static constexpr std::int64_t kMaxAmount = (std::int64_t{1} << 62) - 1;

  constexpr Asset() = default;

  // "{amount} {code}", as in "1.0000 EOS": the number of digits after the
  // point is the precision. Signs go in front only: "1.-5 X" is refused.
  static Result<Asset, InvalidAsset> from_str(std::string_view text);

  constexpr std::int64_t amount() const { return amount_; }
  constexpr Symbol symbol() const { return symbol_; }

  // "1.0000 EOS", "-1.5 X", "7 X".
  std::string to_string() const;

  // The amount (8 bytes), then the symbol (8 bytes).
  void to_bin(Bytes& out) const;
  // Checks the symbol, then the amount's range.
  static Result<Asset, SerializeError> from_bin(ByteStream& stream);

  template <class W>
  void serialize(W& w) const { w.string(to_string()); }

  friend constexpr bool operator==(const Asset&, const Asset&) = default;

 private:
  constexpr Asset(std::int64_t amount, Symbol symbol) : amount_(amount), symbol_(symbol) {}
  std::int64_t amount_ = 0;
  Symbol symbol_;
};

struct ExtendedAsset {
  Asset quantity;
  Name contract;

  // The asset's 16 bytes, then the contract's 8.
  void to_bin(Bytes& out) const;
  static Result<ExtendedAsset, SerializeError> from_bin(ByteStream& stream);

  // {"quantity": "1.0000 EOS", "contract": "eosio.token"}, in this order.
  template <class W>
  void serialize(W& w) const {
    w.begin_map(2);
    w.key("quantity");
    quantity.serialize(w);
    w.key("contract");
    contract.serialize(w);
    w.end_map();
  }

  friend bool operator==(const ExtendedAsset&, const ExtendedAsset&) = default;
};

}  // namespace pelk
