/*
 * Turns parsed values into typed results for records: an error for a string that cannot be taken
 * as it stands, an unsigned number checked against a bound, and Bytes read from hex text.
 */
#include "pelk/json/record.hpp"

namespace pelk::json {

JsonError BorrowedStr::escaped(std::string_view text) {
  return JsonError::invalid_type(unexpected_string(text), std::string(kExpected));
}

// A positive integer passes when it is no larger than max. A negative integer is an invalid value,
// and a float is an invalid type; both errors are named by name. With max 255, 255 passes and 300
// fails.
Result<std::uint64_t, JsonError> unsigned_from(const Number& n, std::uint64_t max, std::string_view name) {
  switch (n.kind()) {
    case Number::Kind::PosInt:
      if (*n.as_u64() <= max) return *n.as_u64();
      return fail(JsonError::invalid_value(unexpected_integer(*n.as_u64()), std::string(name)));
    case Number::Kind::NegInt:
      return fail(JsonError::invalid_value(unexpected_integer(*n.as_i64()), std::string(name)));
    case Number::Kind::Float: break;
  }
  return fail(JsonError::invalid_type(unexpected_float(n.as_f64()), std::string(name)));
}

Result<Bytes, JsonError> Deserialize<Bytes>::read(Deserializer& de) {
  PELK_TRY(const std::string_view text, BorrowedStr::read(de));
  // A hex decoding failure is turned into a JsonError by custom_of.
  PELK_TRY(Bytes bytes, Bytes::from_hex(text), JsonError::custom_of);
  return bytes;
}

}  // namespace pelk::json
