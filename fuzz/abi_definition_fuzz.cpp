// The JSON reader on any text taken as an ABI definition, and the building
// and validation of the ABI. A built ABI validates again, and its debug form
// and every error's texts are made without fault.

#include <cstddef>
#include <cstdint>

#include "pelk/abi/serializer.hpp"
#include "support/check.hpp"

using namespace pelk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text({data, size});
  auto abi = abi::ABI::from_str(text);
  if (!abi.ok()) {
    fuzz::render(abi.error());
    return 0;
  }
  (void)abi->debug_string();
  auto valid = abi->validate();
  if (!valid.ok()) fuzz::broken("a built ABI validates again", full_error_message(valid.error()));
  return 0;
}
