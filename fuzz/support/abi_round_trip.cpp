#include "support/abi_round_trip.hpp"

#include <string>

#include "abi/limits.hpp"
#include "pelk/bytestream.hpp"
#include "pelk/error.hpp"
#include "pelk/json/writer.hpp"
#include "support/check.hpp"

namespace pelk::fuzz {
namespace {

// A decoding: its value's compact text or its error's message, and the
// bytes it left.
struct Decoding {
  bool ok = false;
  std::string text;
  std::size_t remaining = 0;

  bool same_as(const std::string& value) const { return ok && text == value; }
};

// The number of values in it, itself included.
std::size_t count_values(const json::Value& value) {
  std::size_t count = 1;
  if (const json::Array* items = value.as_array()) {
    for (const json::Value& item : *items) count += count_values(item);
  } else if (const json::Object* members = value.as_object()) {
    for (const json::Member& member : *members) count += count_values(member.value);
  }
  return count;
}

Decoding decode(const abi::ABI& abi, abi::TypeName type, const Bytes& bytes) {
  ByteStream stream(bytes.view());
  auto value = abi.decode_variant_(stream, type);
  if (!value.ok()) return {false, "error " + full_error_message(value.error()), stream.remaining()};
  return {true, json::to_string(*value), stream.remaining()};
}

}  // namespace

void check_abi_round_trip(const abi::ABI& abi, abi::TypeName type, std::span<const std::uint8_t> bytes) {
  ByteStream stream(bytes);
  auto decoded = abi.decode_variant_(stream, type);
  if (!decoded.ok()) return render(decoded.error());
  const std::string text = json::to_string(*decoded);

  // The decoder makes only so many values per byte of input beyond a fixed
  // allowance, and an encoding can be shorter than the input it came from
  // (varuint32 forms that are not minimal, bytes left unread).
  if (count_values(*decoded) > abi::kDecodeValueAllowance) return;

  Bytes encoded;
  auto written = abi.encode_variant_(true, encoded, type, *decoded);
  if (!written.ok()) return render(written.error());
  const std::string details = "type " + type.to_string() + "\nvalue " + text + "\nencoding " + encoded.to_hex();

  const Decoding again = decode(abi, type, encoded);
  if (!again.same_as(text)) {
    // The decoder looks for the end of the data before each struct field,
    // so a value whose last fields take no bytes (a struct without fields,
    // a sized array of none) does not read back from its encoding alone; it
    // must from the encoding and one byte more, which stays unread.
    Bytes padded = encoded;
    padded.push_back(0);
    const Decoding with_byte = decode(abi, type, padded);
    if (!with_byte.same_as(text) || with_byte.remaining != 1) {
      broken("an encoded value decodes to the same value",
             details + "\nnow " + again.text + "\nwith a byte more " + with_byte.text);
    }
  } else if (again.remaining != 0) {
    broken("decoding reads the whole encoding", details);
  }
}

}  // namespace pelk::fuzz
