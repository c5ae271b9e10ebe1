// The 32 built-in types: the input is a byte choosing the type, then bytes
// read both as its text and as its binary form. What reads prints a text
// that reads back and prints the same, and its binary form reads back as the
// same value. Some values read from binary print texts that do not read back
// (a name or symbol code of any 64 bits, a symbol with an empty code, a time
// count outside the calendar, a float that is not finite, a WebAuthn key):
// for those only the text that does read back must print the same. Every diagnostic is made along the way.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "pelk/bytestream.hpp"
#include "pelk/json/writer.hpp"
#include "pelk/text.hpp"
#include "pelk/types/antelopevalue.hpp"
#include "pelk/types/crypto.hpp"
#include "support/check.hpp"
#include "support/sink.hpp"

using namespace pelk;
using T = AntelopeType;

namespace {

std::string describe(const AntelopeValue& value) {
  return std::string(type_name(value.type())) + " " + json::to_string(value.to_variant());
}

bool all_zero(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// Whether a value read from these bytes may print a text that does not
// read back.
bool may_print_unreadable(T type, std::span<const std::uint8_t> bytes) {
  switch (type) {
    case T::Name:
    case T::SymbolCode:
    case T::TimePoint:
    case T::Float32:
    case T::Float64:
    case T::ExtendedAsset: return true;
    // A symbol with an empty code prints "4," or "1.0000 ", which no parser
    // takes.
    case T::Symbol: return all_zero(bytes.subspan(1, 7));
    case T::Asset: return all_zero(bytes.subspan(9, 7));
    case T::PublicKey:
    case T::PrivateKey:
    case T::Signature: return bytes[0] == static_cast<std::uint8_t>(KeyType::WebAuthn);
    default: return false;
  }
}

// The printed form reads back, unless `may_fail`, and then prints the same.
void check_print_reads_back(const AntelopeValue& value, bool may_fail) {
  const json::Value printed = value.to_variant();
  auto again = AntelopeValue::from_variant(value.type(), printed);
  if (!again.ok()) {
    if (!may_fail) fuzz::broken("a printed value reads back", describe(value) + "\nerror " + full_error_message(again.error()));
    fuzz::render(again.error());
    return;
  }
  if (json::to_string(again->to_variant()) != json::to_string(printed)) {
    fuzz::broken("a printed value that reads back prints the same", describe(value) + "\nnow " + describe(*again));
  }
}

// The binary form reads back whole, as a value that prints and encodes the
// same.
void check_binary_reads_back(const AntelopeValue& value) {
  Bytes encoded;
  value.to_bin(encoded);
  ByteStream stream(encoded.view());
  auto again = AntelopeValue::from_bin(value.type(), stream);
  const std::string details = describe(value) + "\nencoding " + encoded.to_hex();
  if (!again.ok()) fuzz::broken("an encoded value decodes", details + "\nerror " + full_error_message(again.error()));
  if (stream.remaining() != 0) fuzz::broken("decoding reads the whole encoding", details);
  if (json::to_string(again->to_variant()) != json::to_string(value.to_variant())) {
    fuzz::broken("an encoded value decodes to the same value", details + "\nnow " + describe(*again));
  }
  Bytes reencoded;
  again->to_bin(reencoded);
  if (!(reencoded == encoded)) fuzz::broken("a decoded value encodes to the same bytes", details);
}

void check_text(T type, std::string_view text) {
  auto value = AntelopeValue::from_str(type, text);
  if (!value.ok()) return fuzz::render(value.error());
  // A float that is not finite prints null, which is no float.
  const bool null_float = (type == T::Float32 || type == T::Float64) && value->to_variant().is_null();
  check_print_reads_back(*value, null_float);
  // A text value's binary form reads back only when it is UTF-8.
  if (type != T::String || check_utf8(text).ok()) check_binary_reads_back(*value);
}

void check_binary(T type, std::span<const std::uint8_t> bytes) {
  ByteStream stream(bytes);
  auto value = AntelopeValue::from_bin(type, stream);
  if (!value.ok()) return fuzz::render(value.error());
  check_print_reads_back(*value, may_print_unreadable(type, bytes));
  check_binary_reads_back(*value);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::install_sink_for_everything();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto type = static_cast<T>(data[0] % kAntelopeTypeCount);
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  check_text(type, fuzz::as_text(rest));
  check_binary(type, rest);
  return 0;
}
