#pragma once
// The text of a JSON string as a JSON-like value holds it.

#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pelk/serialize.hpp"

namespace pelk::json {

// A JSON string's text, held one of three ways:
// - owned: the string's own copy of the text;
// - borrowed: a view of a text that the string does not own (a long text read
//   from a Python str). Whoever makes a borrowed string keeps the text alive
//   and unchanged for as long as the string, or any string moved from it, is
//   used. A move keeps the borrow; a copy owns its text, so that a copy may
//   outlive the text;
// - the hex of bytes: the lower-case hex digits of byte data, held as the
//   bytes, so that large data (a contract's code) is never held as text in
//   between: a writer with hex() writes the digits straight from the bytes,
//   and the text is made the first time it is asked for. Copies share the
//   bytes and the text, which do not change once made.
class String {
 public:
  String() noexcept : owned_() {}
  explicit String(std::string&& text) noexcept : owned_(std::move(text)) {}
  explicit String(std::string_view text) : owned_(text) {}
  explicit String(const char* text) : owned_(text) {}
  static String borrowed(std::string_view text) noexcept { return String(Borrow{}, text); }
  static String hex_of(std::vector<std::uint8_t> bytes);

  String(const String& other);
  String(String&& other) noexcept { take(std::move(other)); }
  String& operator=(const String& other) { return *this = String(other); }
  String& operator=(String&& other) noexcept {
    if (this != &other) {
      destroy();
      take(std::move(other));
    }
    return *this;
  }
  ~String() { destroy(); }

  // The text, however it is held; valid while this string is, unmoved.
  // Inlined wherever it is called: the coders read every text through it,
  // and a call costs them more than the look at the form.
  [[gnu::always_inline]] std::string_view view() const {
    if (form_ == Form::Owned) [[likely]] return owned_;
    if (form_ == Form::Borrowed) return borrowed_;
    return hex_text();
  }

  // Texts are equal when their texts are, whichever way each is held.
  friend bool operator==(const String& a, const String& b) { return a.view() == b.view(); }

  // Hands the text to a writer of the generic serialization interface: the
  // hex of bytes as bytes (serialize_hex), so that no text is made for it.
  template <class W>
  void serialize(W& w) const {
    switch (form_) {
      case Form::Owned: w.string(std::string_view(owned_)); return;
      case Form::Borrowed: w.string(borrowed_); return;
      case Form::Hex: serialize_hex(w, hex_bytes()); return;
    }
  }

 private:
  class HexText;
  enum class Form : std::uint8_t { Owned, Borrowed, Hex };

  struct Borrow {};
  String(Borrow, std::string_view text) noexcept : borrowed_(text), form_(Form::Borrowed) {}
  explicit String(std::shared_ptr<const HexText> hex) noexcept : hex_(std::move(hex)), form_(Form::Hex) {}

  std::string_view hex_text() const;
  std::span<const std::uint8_t> hex_bytes() const;

  // Moves other's text in; this holds none. other is left holding a text,
  // never the hex of no bytes.
  void take(String&& other) noexcept {
    form_ = other.form_;
    switch (form_) {
      case Form::Owned: new (&owned_) std::string(std::move(other.owned_)); return;
      case Form::Borrowed: new (&borrowed_) std::string_view(other.borrowed_); return;
      case Form::Hex:
        new (&hex_) std::shared_ptr<const HexText>(std::move(other.hex_));
        other.destroy();
        new (&other.owned_) std::string();
        other.form_ = Form::Owned;
        return;
    }
  }
  void destroy() noexcept {
    if (form_ == Form::Owned) {
      owned_.~basic_string();
    } else if (form_ == Form::Hex) {
      hex_.~shared_ptr();
    }
  }

  // One member is alive, the one form_ names.
  union {
    std::string owned_;
    std::string_view borrowed_;
    std::shared_ptr<const HexText> hex_;
  };
  Form form_ = Form::Owned;
};

}  // namespace pelk::json
