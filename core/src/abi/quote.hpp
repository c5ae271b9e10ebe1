#pragma once
// How the ABI layer's messages and events quote the names and type
// expressions that an ABI or a caller gave: as shown_text has them, so that a
// private key given in their place is never quoted.

#include <string>
#include <string_view>

#include "pelk/secret.hpp"

namespace pelk::abi {

// The text between two marks.
inline std::string quoted(std::string_view text, char mark) {
  std::string out(1, mark);
  out += shown_view(text);
  out += mark;
  return out;
}

// `text`, as messages quote type expressions.
inline std::string ticked(std::string_view text) { return quoted(text, '`'); }
// 'text', as they quote struct, field, variant and action names.
inline std::string primed(std::string_view text) { return quoted(text, '\''); }
// "text", as the coders' events quote names and types.
inline std::string double_quoted(std::string_view text) { return quoted(text, '"'); }

}  // namespace pelk::abi
