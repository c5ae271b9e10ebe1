#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pelk/json/writer.hpp"
#include "pelk/types/asset.hpp"

namespace pelk {
namespace {

TEST(Asset, ParsesAmountAndCodeAndPrintsBack) {
  struct Case {
    std::string_view text;
    std::int64_t amount;
    std::string_view symbol;
    std::string_view printed;
  };
  constexpr Case kCases[] = {
      {"1.0000 EOS", 10000, "4,EOS", "1.0000 EOS"},
      {"1 EOS", 1, "0,EOS", "1 EOS"},
      {"7 X", 7, "0,X", "7 X"},
      {"0.0000 EOS", 0, "4,EOS", "0.0000 EOS"},
      {"1.0   EOS", 10, "1,EOS", "1.0 EOS"},
      {" \t1.0 EOS\xe2\x80\x83", 10, "1,EOS", "1.0 EOS"},
      {"-1.5 X", -15, "1,X", "-1.5 X"},
      {"-0.5 X", -5, "1,X", "-0.5 X"},
      {"+1.5 X", 15, "1,X", "1.5 X"},
      {"1.05 X", 105, "2,X", "1.05 X"},
      {"007 X", 7, "0,X", "7 X"},
      {"-0 X", 0, "0,X", "0 X"},
      {"0.000000000000000001 X", 1, "18,X", "0.000000000000000001 X"},
      {"4.611686018427387903 X", 4611686018427387903, "18,X", "4.611686018427387903 X"},
      {"4611686018427387903 X", 4611686018427387903, "0,X", "4611686018427387903 X"},
      {"-4611686018427387903 X", -4611686018427387903, "0,X", "-4611686018427387903 X"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    auto asset = Asset::from_str(c.text);
    ASSERT_TRUE(asset.ok()) << full_error_message(asset.error());
    EXPECT_EQ(asset->amount(), c.amount);
    EXPECT_EQ(asset->symbol().to_string(), c.symbol);
    EXPECT_EQ(asset->to_string(), c.printed);
    EXPECT_EQ(json::to_json_string(*asset), "\"" + std::string(c.printed) + "\"");
  }
}

TEST(Asset, RefusesWithTheFirstFaultFound) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::string fraction_256 = "1." + std::string(256, '0') + " X";
  const Case kCases[] = {
      {"", "asset amount and symbol should be separated with space"},
      {"1.0EOS", "asset amount and symbol should be separated with space"},
      {"1.0 ", "asset amount and symbol should be separated with space"},
      {"1.0\xc2\xa0" "EOS", "asset amount and symbol should be separated with space"},
      {"1. EOS", "missing decimal fraction after decimal point"},
      {"1.0 eos", "could not parse symbol from asset string: invalid char 'e' in symbol \"eos\""},
      {"1.0 EOS X", "could not parse symbol from asset string: invalid char ' ' in symbol \"EOS X\""},
      {"1.0 ABCDEFGH", "could not parse symbol from asset string: symbol name longer than 7 characters: \"ABCDEFGH\""},
      {"1.0000000000000000000 X", "could not parse symbol from asset string: given precision 19 should be <= max precision 18"},
      {fraction_256,
       "could not parse symbol from asset string: could not parse precision for symbol: number too large to fit in target type"},
      // The symbol is made before the amount is read.
      {"1.2.3 X", "could not parse amount for asset: invalid digit found in string"},
      {"1.2.3 x", "could not parse symbol from asset string: invalid char 'x' in symbol \"x\""},
      {"abc X", "could not parse amount for asset: invalid digit found in string"},
      {".5 X", "could not parse amount for asset: cannot parse integer from empty string"},
      {"- X", "could not parse amount for asset: invalid digit found in string"},
      {"9223372036854775808 X", "could not parse amount for asset: number too large to fit in target type"},
      {"-9223372036854775809 X", "could not parse amount for asset: number too small to fit in target type"},
      {"922337203685477580.8 X", "amount overflow for: 922337203685477580.8"},
      {"922337203685477580.9 X", "amount overflow for: 922337203685477580.9"},
      {"-922337203685477580.9 X", "amount overflow for: -922337203685477580.9"},
      {"4611686018427387904 X", "amount out of range, max is 2^62-1"},
      {"-4611686018427387904 X", "amount out of range, max is 2^62-1"},
      {"922337203685477580.7 X", "amount out of range, max is 2^62-1"},
      // A sign after the point would flip or shift the amount, so it is refused.
      {"1.-5 X", "could not parse amount for asset: invalid digit found in string"},
      {"-0.-5 X", "could not parse amount for asset: invalid digit found in string"},
      {"-1.-5 X", "could not parse amount for asset: invalid digit found in string"},
      {"1.+5 X", "could not parse amount for asset: invalid digit found in string"},
      {"1.- X", "could not parse amount for asset: invalid digit found in string"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    auto asset = Asset::from_str(c.text);
    ASSERT_FALSE(asset.ok()) << asset->to_string();
    EXPECT_EQ(full_error_message(asset.error()), c.message);
  }
  EXPECT_EQ(Asset::from_str("922337203685477580.8 X").error().amount(), "922337203685477580.8");
}

TEST(Asset, BinaryFormIsAmountThenSymbol) {
  const Asset asset = *Asset::from_str("1.0000 EOS");
  Bytes out;
  asset.to_bin(out);
  EXPECT_EQ(out.to_hex(), "102700000000000004454f5300000000");
  ByteStream in(out.view());
  EXPECT_EQ(Asset::from_bin(in).value(), asset);
  EXPECT_EQ(in.remaining(), 0u);

  Bytes negative;
  Asset::from_str("-4611686018427387903 X")->to_bin(negative);
  ByteStream negative_in(negative.view());
  EXPECT_EQ(Asset::from_bin(negative_in)->to_string(), "-4611686018427387903 X");
}

TEST(Asset, BinaryReadChecksTheSymbolThenTheAmount) {
  struct Case {
    std::vector<std::uint8_t> data;
    std::string message;
  };
  const Case kCases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0, 19, 0, 0, 0, 0, 0, 0, 0},
       "invalid symbol: invalid u64 representation: 19 cannot be turned into a valid symbol"},
      {{0, 0, 0, 0, 0, 0, 0, 0x40, 4, 'E', 'O', 'S', 0, 0, 0, 0}, "invalid asset: amount out of range, max is 2^62-1"},
      {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xbf, 0, 'X', 0, 0, 0, 0, 0, 0},
       "invalid asset: amount out of range, max is 2^62-1"},
      {{0, 0, 0, 0, 0, 0, 0, 0x40, 19, 0, 0, 0, 0, 0, 0, 0},
       "invalid symbol: invalid u64 representation: 19 cannot be turned into a valid symbol"},
      {{0x10, 0x27, 0, 0, 0, 0, 0, 0, 4, 'E', 'O', 'S', 0, 0, 0},
       "stream error: stream ended, tried to read 8 byte(s) but only 7 available"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    ByteStream in(c.data);
    auto r = Asset::from_bin(in);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(full_error_message(r.error()), c.message);
  }
}

TEST(ExtendedAsset, BinaryAndSerializedForms) {
  const ExtendedAsset extended{*Asset::from_str("1.0000 EOS"), *Name::from_str("eosio.token")};
  Bytes out;
  extended.to_bin(out);
  EXPECT_EQ(out.to_hex(), "102700000000000004454f530000000000a6823403ea3055");
  ByteStream in(out.view());
  EXPECT_EQ(ExtendedAsset::from_bin(in).value(), extended);
  EXPECT_EQ(json::to_json_string(extended), "{\"quantity\":\"1.0000 EOS\",\"contract\":\"eosio.token\"}");

  ByteStream short_in(out.view().first(20));
  auto r = ExtendedAsset::from_bin(short_in);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(full_error_message(r.error()), "stream error: stream ended, tried to read 8 byte(s) but only 4 available");
  EXPECT_EQ(short_in.position(), 16u);  // the asset stays read
}

}  // namespace
}  // namespace pelk
