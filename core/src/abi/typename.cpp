#include "pelk/abi/typename.hpp"

#include "pelk/text.hpp"

namespace pelk::abi {

std::string TypeName::debug_string() const { return debug_quote(text_); }

}  // namespace pelk::abi
