#include "pelk/json/record.hpp"

namespace pelk::json {

JsonError BorrowedStr::escaped(std::string_view text) {
  return JsonError::invalid_type(unexpected_string(text), std::string(kExpected));
}

Result<std::uint64_t, JsonError> read_unsigned(Deserializer& de, std::uint64_t max, std::string_view name) {
  PELK_TRY(const Number n, de.read_number(Expected(name)));
  switch (n.kind()) {
    case Number::Kind::PosInt:
      if (*n.as_u64() <= max) return *n.as_u64();
      return fail(de.locate(JsonError::invalid_value(unexpected_integer(*n.as_u64()), std::string(name))));
    case Number::Kind::NegInt:
      return fail(de.locate(JsonError::invalid_value(unexpected_integer(*n.as_i64()), std::string(name))));
    case Number::Kind::Float: break;
  }
  return fail(de.locate(JsonError::invalid_type(unexpected_float(n.as_f64()), std::string(name))));
}

Result<Name, JsonError> Deserialize<Name>::from_text(std::string_view text) {
  auto name = Name::from_str(text);
  if (!name.ok()) return fail(JsonError::custom(name.error().message()));
  return *name;
}

Result<Bytes, JsonError> Deserialize<Bytes>::read(Deserializer& de) {
  PELK_TRY(const std::string_view text, BorrowedStr::read(de));
  auto bytes = Bytes::from_hex(text);
  if (!bytes.ok()) return fail(JsonError::custom(bytes.error().message()));
  return std::move(bytes).value();
}

}  // namespace pelk::json
