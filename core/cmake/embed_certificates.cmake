# Turns the root certificate bundle into a C++ source, so that TLS checks need
# no certificate file at run time.
# Inputs: OUTPUT (the .cpp to write), FILE (the PEM bundle).
include(${CMAKE_CURRENT_LIST_DIR}/embed_common.cmake)
pelk_bytes_literal("${FILE}" bytes size)
pelk_write_generated("${OUTPUT}" "// Generated at build time from core/data. Do not edit.
#include \"api/root_certificates.hpp\"

namespace pelk::api {
namespace {
constexpr unsigned char kBundle[] = {${bytes}0};
}  // namespace

std::string_view root_certificates() {
  return {reinterpret_cast<const char*>(kBundle), ${size}};
}

}  // namespace pelk::api
")
