#include "pelk/abi/definition.hpp"

#include "pelk/text.hpp"

namespace pelk::abi::definition {

std::string Field::debug_string() const {
  return "Field { name: " + debug_quote(name) + ", type_: " + debug_quote(type_) + " }";
}

std::string Struct::debug_string() const {
  std::string out = "Struct { name: " + debug_quote(name) + ", base: " + debug_quote(base) + ", fields: [";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i != 0) out += ", ";
    out += fields[i].debug_string();
  }
  out += "] }";
  return out;
}

std::string Variant::debug_string() const {
  std::string out = "Variant { name: " + debug_quote(name) + ", types: [";
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (i != 0) out += ", ";
    out += debug_quote(types[i]);
  }
  out += "] }";
  return out;
}

}  // namespace pelk::abi::definition
