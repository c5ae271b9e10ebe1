/*
 * Walks an error's cause chain: one function reports whether any link marks running out of memory,
 * the other joins every message with colons.
 */
#include "pelk/error.hpp"

namespace pelk {

bool is_out_of_memory(const Error& error) {
  for (const Error* link = &error; link != nullptr; link = link->cause()) {
    if (link->marks_out_of_memory()) return true;
  }
  return false;
}

std::string full_error_message(const Error& error) {
  std::string text = error.message();
  for (const Error* cause = error.cause(); cause != nullptr; cause = cause->cause()) {
    text += ": ";
    text += cause->message();
  }
  return text;
}

}  // namespace pelk
