#include "pelk/json/record.hpp"

namespace pelk::json {
namespace {

// A checked type's own error as the reader's: its text is the message.
JsonError custom_error(const Error& error) { return JsonError::custom(error.message()); }

}  // namespace

JsonError BorrowedStr::escaped(std::string_view text) {
  return JsonError::invalid_type(unexpected_string(text), std::string(kExpected));
}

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

Result<Name, JsonError> Deserialize<Name>::from_text(std::string_view text) {
  PELK_TRY(const Name name, Name::from_str(text), custom_error);
  return name;
}

Result<Bytes, JsonError> Deserialize<Bytes>::read(Deserializer& de) {
  PELK_TRY(const std::string_view text, BorrowedStr::read(de));
  PELK_TRY(Bytes bytes, Bytes::from_hex(text), custom_error);
  return bytes;
}

}  // namespace pelk::json
