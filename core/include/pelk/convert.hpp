#pragma once
// Conversions of JSON-like values and texts to fixed-width integers, floats,
// texts and objects, each checked against its target, and their error.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "pelk/error.hpp"
#include "pelk/hex.hpp"
#include "pelk/json/value.hpp"
#include "pelk/parse.hpp"
#include "pelk/result.hpp"

namespace pelk {

class ConversionError final : public Error {
 public:
  // In tag order.
  enum class Kind { Int, HexInt, HexDecode, IntPrecision, Float, FloatPrecision, IncompatibleVariantTypes };

  // The target texts below ("i8", "u128", "f32", "&str", ...) are static and
  // are not copied.
  static ConversionError invalid_int(std::string repr, std::string_view target, ParseIntError source);
  static ConversionError hex_int(std::string repr, std::string_view target);
  static ConversionError hex_decode(std::string repr, HexError source);
  static ConversionError int_precision(Int128 value, std::string_view target_type);
  static ConversionError invalid_float(std::string repr, ParseFloatError source);
  static ConversionError float_precision(double value);
  static ConversionError incompatible_variant_types(std::string_view type_name, const json::Value& value);

  Kind kind() const { return kind_; }
  // The input text (Int, HexInt, HexDecode, Float).
  const std::string& repr() const { return repr_; }
  // The target-type text (Int, HexInt, IntPrecision, IncompatibleVariantTypes).
  std::string_view target() const { return target_; }
  // The number that did not fit (IntPrecision).
  Int128 int_value() const { return int_value_; }
  // The double that has no single-precision value (FloatPrecision).
  double float_value() const { return float_value_; }
  // The value of the wrong kind (IncompatibleVariantTypes), else null.
  const json::Value* value() const { return value_.get(); }

  std::string message() const override;
  const Error* cause() const override { return source_.get(); }
  // The variant name and its fields, as in Int { repr: "12x", target: "u8", ... }.
  std::string debug_string() const;

 private:
  explicit ConversionError(Kind kind) : kind_(kind) {}
  Kind kind_;
  std::string repr_;
  std::string_view target_;
  Int128 int_value_ = 0;
  double float_value_ = 0;
  std::shared_ptr<const json::Value> value_;
  ErrorPtr source_;
};

// Decimal text only (see parse_int); fails with Int quoting the whole text.
template <FixedInt T>
Result<T, ConversionError> str_to_int(std::string_view text);

// A JSON integer number within i64 (then within T), or a string: after "0x",
// hex of T's unsigned twin taken in two's complement; otherwise decimal.
template <SignedFixedInt T>
Result<T, ConversionError> variant_to_int(const json::Value& value);

// A non-negative JSON integer number (then within T), or a string: after
// "0x", hex with an optional '+'; otherwise decimal.
template <UnsignedFixedInt T>
Result<T, ConversionError> variant_to_uint(const json::Value& value);

// Any JSON number, rounded to T (single precision must stay finite), or a
// float text, which is never range-checked.
template <class T>
  requires(std::is_same_v<T, float> || std::is_same_v<T, double>)
Result<T, ConversionError> variant_to_float(const json::Value& value);

// A view of a JSON string's text, valid as long as the value.
Result<std::string_view, ConversionError> variant_to_str(const json::Value& value);

// A view of a JSON object's members, valid as long as the value.
Result<std::reference_wrapper<const json::Object>, ConversionError> variant_to_object(const json::Value& value);

// Reads the text after "0x" for variant_to_int: hex digits of either case
// with an optional '+', into T's unsigned twin, whose bits are the result.
template <SignedFixedInt T>
struct NegativeHex {
  static Result<T, ConversionError> from_hex_str(std::string_view text);
};

}  // namespace pelk
