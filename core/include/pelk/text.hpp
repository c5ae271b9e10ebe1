#pragma once
// UTF-8 checking with the decoder's error, and the quoting used by debug
// forms and messages.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pelk/error.hpp"
#include "pelk/result.hpp"

namespace pelk {

class Utf8Error final : public Error {
 public:
  // valid_up_to: the length of the valid prefix; error_len: the length of the
  // invalid sequence (1 to 3), or nothing when the input ends inside one.
  Utf8Error(std::size_t valid_up_to, std::optional<std::uint8_t> error_len)
      : valid_up_to_(valid_up_to), error_len_(error_len) {}
  std::size_t valid_up_to() const { return valid_up_to_; }
  std::optional<std::uint8_t> error_len() const { return error_len_; }
  std::string message() const override;

 private:
  std::size_t valid_up_to_;
  std::optional<std::uint8_t> error_len_;
};

Result<void, Utf8Error> check_utf8(std::span<const std::uint8_t> bytes);
Result<void, Utf8Error> check_utf8(std::string_view text);

// Appends c the way debug forms show it inside quotes: \t \r \n \0 \\ \"
// escaped, other non-printable characters (controls, format characters,
// separators but the blank, private-use and unassigned code points) as
// \u{hex}.
void append_debug_char(std::string& out, char32_t c);

// The text in double quotes with debug escapes ("string \"a\"" style). Any
// text may be given: a byte that is not part of valid UTF-8 shows as \xhh.
std::string debug_quote(std::string_view text);

// A cause as the debug forms show it: its full text quoted, or None.
std::string quoted_cause(const ErrorPtr& source);

void append_utf8(std::string& out, char32_t c);

// The text without leading and trailing Unicode white space (tab to carriage
// return, blank, NEL, no-break space and the other White_Space characters).
std::string_view trim_white_space(std::string_view text);

}  // namespace pelk
