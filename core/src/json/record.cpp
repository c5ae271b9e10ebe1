#include "pelk/json/record.hpp"

namespace pelk::json {

Result<std::string, JsonError> Deserialize<std::string>::read(Deserializer& de) {
  PELK_TRY(const Deserializer::Str s, de.read_str(Expected("a string")));
  return std::string(s.text);
}

Result<std::string_view, JsonError> BorrowedStr::read(Deserializer& de) {
  static constexpr std::string_view kExpected = "a borrowed string";
  PELK_TRY(const Deserializer::Str s, de.read_str(Expected(kExpected)));
  if (!s.borrowed) return fail(de.locate(JsonError::invalid_type(unexpected_string(s.text), std::string(kExpected))));
  return s.text;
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

Result<Name, JsonError> Deserialize<Name>::read(Deserializer& de) {
  PELK_TRY(const std::string_view text, BorrowedStr::read(de));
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
