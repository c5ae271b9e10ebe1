// The JSON reader on any text. A value it reads prints a compact text that
// reads back as the same value and prints the same; so does its pretty text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "pelk/json/reader.hpp"
#include "pelk/json/writer.hpp"
#include "support/check.hpp"

using namespace pelk;

namespace {

void check_reads_back(const json::Value& value, const std::string& printed, const std::string& form) {
  auto again = json::parse(printed);
  if (!again.ok()) fuzz::broken(form + " text reads back", printed + "\nerror " + full_error_message(again.error()));
  if (!(*again == value)) fuzz::broken(form + " text reads back as the same value", printed);
  if (json::to_string(*again) != json::to_string(value)) fuzz::broken(form + " text prints the same again", printed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = json::parse(fuzz::as_text({data, size}));
  if (!value.ok()) {
    fuzz::render(value.error());
    return 0;
  }
  (void)json::to_debug_string(*value);
  (void)json::to_debug_pretty_string(*value);
  check_reads_back(*value, json::to_string(*value), "a compact JSON");
  check_reads_back(*value, json::to_pretty_string(*value), "a pretty JSON");
  return 0;
}
