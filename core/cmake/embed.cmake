# Turns the built-in ABI documents into a C++ source of byte arrays, so the
# library carries them without reading any file at run time.
# Inputs: OUTPUT (the .cpp to write), FILES (;-list of "key=path").
include(${CMAKE_CURRENT_LIST_DIR}/embed_common.cmake)
set(body "// Generated at build time from core/data. Do not edit.\n#include \"pelk/abi/builtin.hpp\"\n\nnamespace pelk::abi {\nnamespace {\n")
set(table "")
set(index 0)
foreach(entry IN LISTS FILES)
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 key)
  list(GET parts 1 path)
  pelk_bytes_literal("${path}" bytes size)
  string(APPEND body "constexpr unsigned char kText${index}[] = {${bytes}0};\n")
  string(APPEND table "    {\"${key}\", std::string_view(reinterpret_cast<const char*>(kText${index}), ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND body "}  // namespace\n\nstd::span<const BuiltinAbi> builtin_abis() {\n  static const BuiltinAbi kAbis[] = {\n${table}  };\n  return kAbis;\n}\n\n}  // namespace pelk::abi\n")
pelk_write_generated("${OUTPUT}" "${body}")
