/*
 * Converts JSON values into fixed-width integers, floats, strings and objects, and builds and
 * renders the ConversionError that reports each failure. Integers accept JSON integer numbers,
 * decimal strings through parse_int, and 0x-prefixed hex strings read by read_hex. Floats accept
 * any number, or a string through parse_float. Each failure picks a kind: malformed text, a value
 * outside the target's range, or a JSON value of the wrong kind. Texts and values kept in an error
 * pass through shown_text or shown_value first.
 */
#include "pelk/convert.hpp"

#include <charconv>
#include <cmath>
#include <optional>

#include "pelk/json/writer.hpp"
#include "pelk/secret.hpp"
#include "pelk/text.hpp"

namespace pelk {
namespace {

// A double in plain decimal notation, with no fraction when it is integral.
std::string plain_decimal(double value) {
  std::string out;
  json::append_plain_float(out, value, false);
  return out;
}

// Renders a HexError in the same struct-like style as debug_string; the invalid-character case
// names the quoted character and its index.
std::string hex_error_debug(const HexError& error) {
  switch (error.kind()) {
    case HexError::Kind::InvalidCharacter:
      return "InvalidHexCharacter { c: " + quote_char(error.character()) +
             ", index: " + std::to_string(error.index()) + " }";
    case HexError::Kind::OddLength: return "OddLength";
    case HexError::Kind::InvalidLength: return "InvalidStringLength";
  }
  return {};
}

// Hex digits of either case after an optional '+', into U with overflow checks.
template <class U>
std::optional<U> read_hex(std::string_view text) {
  // An empty text or a lone sign holds no digits and is rejected. A minus followed by digits is
  // rejected in the loop as a non-hex character.
  if (text.empty() || text == "+" || text == "-") return std::nullopt;
  if (text.front() == '+') text.remove_prefix(1);
  U value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    // Each digit multiplies by 16 and then adds, and either step overflowing U rejects the text.
    // For U = uint8_t, ff gives 255, while 100 overflows on the third digit's multiply (16 × 16).
    if (__builtin_mul_overflow(value, U(16), &value) || __builtin_add_overflow(value, U(digit), &value)) {
      return std::nullopt;
    }
  }
  return value;
}

// Only a lower-case 0x prefix selects hex reading; any other text goes to decimal parsing.
bool has_hex_prefix(std::string_view text) { return text.size() >= 2 && text.starts_with("0x"); }

// The integer converters accept only numbers not marked as float; a float-marked number falls
// through to IncompatibleVariantTypes.
bool is_integer(const json::Number& number) { return !number.is_float(); }

}  // namespace

// Each named constructor sets only the fields its kind renders, and the repr text is stored in
// shown form.
ConversionError ConversionError::invalid_int(std::string repr, std::string_view target, ParseIntError source) {
  ConversionError e(Kind::Int);
  e.repr_ = shown_text(repr);
  e.target_ = target;
  e.source_ = make_cause(std::move(source));
  return e;
}

ConversionError ConversionError::hex_int(std::string repr, std::string_view target) {
  ConversionError e(Kind::HexInt);
  e.repr_ = shown_text(repr);
  e.target_ = target;
  return e;
}

ConversionError ConversionError::hex_decode(std::string repr, HexError source) {
  ConversionError e(Kind::HexDecode);
  e.repr_ = shown_text(repr);
  e.source_ = make_cause(std::move(source));
  return e;
}

// The out-of-range value is kept as Int128, so any i64 or u64 input fits. The cause is always an
// empty TryFromIntError.
ConversionError ConversionError::int_precision(Int128 value, std::string_view target_type) {
  ConversionError e(Kind::IntPrecision);
  e.int_value_ = value;
  e.target_ = target_type;
  e.source_ = make_cause(TryFromIntError());
  return e;
}

ConversionError ConversionError::invalid_float(std::string repr, ParseFloatError source) {
  ConversionError e(Kind::Float);
  e.repr_ = shown_text(repr);
  e.source_ = make_cause(std::move(source));
  return e;
}

// Keeps the double that would not fit an f32, so it can be rendered in plain decimal.
ConversionError ConversionError::float_precision(double value) {
  ConversionError e(Kind::FloatPrecision);
  e.float_value_ = value;
  return e;
}

// The value is stored in shown form behind a shared pointer, so copies of the error share one
// value.
ConversionError ConversionError::incompatible_variant_types(std::string_view type_name, const json::Value& value) {
  ConversionError e(Kind::IncompatibleVariantTypes);
  e.target_ = type_name;
  e.value_ = std::make_shared<const json::Value>(shown_value(value));
  return e;
}

// Int, HexInt and Float embed the shown input text and the target type, while HexDecode gives a
// fixed sentence and leaves its detail to the cause.
std::string ConversionError::message() const {
  const std::string target(target_);
  switch (kind_) {
    case Kind::Int: return "invalid integer: " + repr_ + " - target type: " + target;
    case Kind::HexInt: return "invalid hex integer: " + repr_ + " - target type: " + target;
    case Kind::HexDecode: return "invalid hex representation";
    case Kind::IntPrecision:
      return "integer out of range: cannot fit " + to_decimal(int_value_) + " in a `" + target + "`";
    case Kind::Float: return "invalid float: " + repr_;
    case Kind::FloatPrecision: return "float out of range, cannot convert to f32: " + plain_decimal(float_value_);
    case Kind::IncompatibleVariantTypes:
      return "cannot convert given variant " + json::to_string(*value_) + " to type \"" + target + "\"";
  }
  return {};
}

// The casts on source_ rely on each kind's constructor having stored that cause type: Int a
// ParseIntError, HexDecode a HexError, Float a ParseFloatError.
std::string ConversionError::debug_string() const {
  const std::string target = debug_quote(target_);
  switch (kind_) {
    case Kind::Int:
      return "Int { repr: " + debug_quote(repr_) + ", target: " + target +
             ", source: " + static_cast<const ParseIntError&>(*source_).debug_string() + " }";
    case Kind::HexInt: return "HexInt { repr: " + debug_quote(repr_) + ", target: " + target + " }";
    case Kind::HexDecode:
      return "HexDecode { repr: " + debug_quote(repr_) +
             ", source: " + hex_error_debug(static_cast<const HexError&>(*source_)) + " }";
    case Kind::IntPrecision:
      // IntPrecision always writes TryFromIntError(()) because its cause carries no data.
      return "IntPrecision { value: " + to_decimal(int_value_) + ", target_type: " + target +
             ", source: TryFromIntError(()) }";
    case Kind::Float:
      return "Float { repr: " + debug_quote(repr_) +
             ", source: " + static_cast<const ParseFloatError&>(*source_).debug_string() + " }";
    case Kind::FloatPrecision: return "FloatPrecision { value: " + plain_decimal(float_value_) + " }";
    case Kind::IncompatibleVariantTypes:
      return "IncompatibleVariantTypes { typename: " + target + ", value: " + json::to_debug_string(*value_) + " }";
  }
  return {};
}

// Decimal text into T through parse_int. A failure keeps the text, T's name and the parse error as
// the cause.
template <FixedInt T>
Result<T, ConversionError> str_to_int(std::string_view text) {
  PELK_TRY(const T parsed, parse_int<T>(text), [&](ParseIntError e) {
    return ConversionError::invalid_int(std::string(text), IntTraits<T>::name, std::move(e));
  });
  return parsed;
}

// Reads the hex as the unsigned type of the same width, then reinterprets the bits. For int8_t, ff
// gives -1 and 80 gives -128, while 1ff fails as HexInt. The repr here is the text after the 0x
// prefix.
template <SignedFixedInt T>
Result<T, ConversionError> NegativeHex<T>::from_hex_str(std::string_view text) {
  const auto bits = read_hex<typename IntTraits<T>::Unsigned>(text);
  if (!bits) return fail(ConversionError::hex_int(std::string(text), IntTraits<T>::name));
  return static_cast<T>(*bits);
}

// Strings are tried first. With a 0x prefix the text goes to the two's-complement hex reader with
// the prefix stripped; otherwise it goes to decimal parsing.
template <SignedFixedInt T>
Result<T, ConversionError> variant_to_int(const json::Value& value) {
  if (const auto text = value.as_string()) {
    if (has_hex_prefix(*text)) return NegativeHex<T>::from_hex_str(text->substr(2));
    return str_to_int<T>(*text);
  }
  // A JSON integer must be readable as i64 and then fall within T's range. For example, 200 for
  // int8_t fails as IntPrecision with value 200. An integer as_i64 cannot give, a float-marked
  // number or any other kind fails as IncompatibleVariantTypes.
  if (const json::Number* number = value.as_number(); number && is_integer(*number)) {
    if (const std::optional<std::int64_t> n = number->as_i64()) {
      if (*n < IntTraits<T>::min || *n > IntTraits<T>::max) {
        return fail(ConversionError::int_precision(*n, IntTraits<T>::name));
      }
      return static_cast<T>(*n);
    }
  }
  return fail(ConversionError::incompatible_variant_types(IntTraits<T>::name, value));
}

// Here numbers are tried before strings. An integer number must be readable as u64 and then not
// exceed T's maximum; for example, 70000 for uint16_t fails as IntPrecision.
template <UnsignedFixedInt T>
Result<T, ConversionError> variant_to_uint(const json::Value& value) {
  if (const json::Number* number = value.as_number(); number && is_integer(*number)) {
    if (const std::optional<std::uint64_t> n = number->as_u64()) {
      if (*n > IntTraits<T>::max) return fail(ConversionError::int_precision(*n, IntTraits<T>::name));
      return static_cast<T>(*n);
    }
  }
  if (const auto text = value.as_string()) {
    if (has_hex_prefix(*text)) {
      // For unsigned targets the hex is read straight into T, so the overflow check is the range
      // check: 0x1ff for uint8_t fails as HexInt. Unlike the signed path, the error keeps the text
      // with its 0x prefix.
      const auto n = read_hex<T>(text->substr(2));
      if (!n) return fail(ConversionError::hex_int(std::string(*text), IntTraits<T>::name));
      return *n;
    }
    return str_to_int<T>(*text);
  }
  return fail(ConversionError::incompatible_variant_types(IntTraits<T>::name, value));
}

template <class T>
  requires(std::is_same_v<T, float> || std::is_same_v<T, double>)
Result<T, ConversionError> variant_to_float(const json::Value& value) {
  constexpr bool single = std::is_same_v<T, float>;
  if (const json::Number* number = value.as_number()) {
    const double wide = number->as_f64();
    if constexpr (single) {
      // From the midpoint between the largest float and 2^128 upwards a double
      // rounds to infinity; checking first keeps the cast within range.
      constexpr double kSingleOverflow = 0x1.ffffffp127;
      if (!(std::fabs(wide) < kSingleOverflow)) return fail(ConversionError::float_precision(wide));
      return static_cast<float>(wide);
    } else {
      // A double target takes any number through as_f64, integers included, with no range check.
      return wide;
    }
  }
  if (const auto text = value.as_string()) {
    // A string is parsed directly as T; a parse failure keeps the text and wraps the
    // ParseFloatError.
    PELK_TRY(const T parsed, parse_float<T>(*text),
             [&](ParseFloatError e) { return ConversionError::invalid_float(std::string(*text), std::move(e)); });
    return parsed;
  }
  // Any value that is neither a number nor a string fails, naming f32 or f64 as the target.
  return fail(ConversionError::incompatible_variant_types(single ? "f32" : "f64", value));
}

// Only a JSON string is accepted, with no conversion from numbers: 5 fails as
// IncompatibleVariantTypes naming &str.
Result<std::string_view, ConversionError> variant_to_str(const json::Value& value) {
  if (const auto text = value.as_string()) return *text;
  return fail(ConversionError::incompatible_variant_types("&str", value));
}

// Returns a reference to the object held inside value, so value must outlive the result.
Result<std::reference_wrapper<const json::Object>, ConversionError> variant_to_object(const json::Value& value) {
  if (const json::Object* object = value.as_object()) return std::cref(*object);
  return fail(ConversionError::incompatible_variant_types("object", value));
}

// Explicit instantiations for each supported width, signed and unsigned up to 128 bits, so the
// template bodies can stay in this file.
template Result<std::int8_t, ConversionError> str_to_int(std::string_view);
template Result<std::int16_t, ConversionError> str_to_int(std::string_view);
template Result<std::int32_t, ConversionError> str_to_int(std::string_view);
template Result<std::int64_t, ConversionError> str_to_int(std::string_view);
template Result<Int128, ConversionError> str_to_int(std::string_view);
template Result<std::uint8_t, ConversionError> str_to_int(std::string_view);
template Result<std::uint16_t, ConversionError> str_to_int(std::string_view);
template Result<std::uint32_t, ConversionError> str_to_int(std::string_view);
template Result<std::uint64_t, ConversionError> str_to_int(std::string_view);
template Result<Uint128, ConversionError> str_to_int(std::string_view);

// NegativeHex is instantiated only for the signed widths, matching variant_to_int below.
template struct NegativeHex<std::int8_t>;
template struct NegativeHex<std::int16_t>;
template struct NegativeHex<std::int32_t>;
template struct NegativeHex<std::int64_t>;
template struct NegativeHex<Int128>;

template Result<std::int8_t, ConversionError> variant_to_int(const json::Value&);
template Result<std::int16_t, ConversionError> variant_to_int(const json::Value&);
template Result<std::int32_t, ConversionError> variant_to_int(const json::Value&);
template Result<std::int64_t, ConversionError> variant_to_int(const json::Value&);
template Result<Int128, ConversionError> variant_to_int(const json::Value&);

// The unsigned converters cover the same widths as str_to_int's unsigned instantiations above.
template Result<std::uint8_t, ConversionError> variant_to_uint(const json::Value&);
template Result<std::uint16_t, ConversionError> variant_to_uint(const json::Value&);
template Result<std::uint32_t, ConversionError> variant_to_uint(const json::Value&);
template Result<std::uint64_t, ConversionError> variant_to_uint(const json::Value&);
template Result<Uint128, ConversionError> variant_to_uint(const json::Value&);

// Both float widths share one template, split by the single flag at compile time.
template Result<float, ConversionError> variant_to_float(const json::Value&);
template Result<double, ConversionError> variant_to_float(const json::Value&);

}  // namespace pelk
