/*
 * String holds either its own text or a shared, immutable hex payload whose text form is built
 * lazily and then cached. Copies of the hex form share one payload, so its text is made at most
 * once for all of them.
 */
#include "pelk/json/string.hpp"

#include <mutex>

#include "pelk/hex.hpp"

namespace pelk::json {

class String::HexText {
 public:
  explicit HexText(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  std::span<const std::uint8_t> bytes() const { return bytes_; }
  // Made by the first caller, however many threads ask at once.
  std::string_view text() const {
    std::call_once(made_, [this] { text_ = to_hex(bytes_); });
    return text_;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  mutable std::once_flag made_;
  mutable std::string text_;
};

String String::hex_of(std::vector<std::uint8_t> bytes) {
  return String(std::make_shared<const HexText>(std::move(bytes)));
}

// Copying a hex String shares the same HexText, so all copies reuse one cached text. Any other
// form is copied into owned storage through view().
String::String(const String& other) {
  if (other.form_ == Form::Hex) {
    new (&hex_) std::shared_ptr<const HexText>(other.hex_);
    form_ = Form::Hex;
  } else {
    new (&owned_) std::string(other.view());
  }
}

std::string_view String::hex_text() const { return hex_->text(); }

std::span<const std::uint8_t> String::hex_bytes() const { return hex_->bytes(); }

}  // namespace pelk::json
