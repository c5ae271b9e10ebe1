#pragma once
// Private keys in texts: the rule that keeps them out of every message and
// diagnostic. Buffers that held secret bytes are wiped with wipe.hpp.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pelk {

namespace json {
class Value;
}

// The shortest base58 body of a private key: 32 bytes and a 4-byte checksum.
inline constexpr std::size_t kPrivateKeyBase58Run = 49;
// A third of that, after a "PVT_" that announces a private key.
inline constexpr std::size_t kPrivateKeyNamedRun = 16;

// Whether the text may hold a private key, in any of its text forms or close
// to one, and so must never be quoted. The text is read as words (runs of
// ASCII letters, digits and "_"); a word that is a valid public key or
// signature text, checksum included (is_public_key_or_signature_text), is
// passed over. Any other word gives the text away when it holds
// kPrivateKeyBase58Run or more base58 characters in a row, not all of them
// hex digits (hex texts are checksums and ids) -- or kPrivateKeyNamedRun when
// it begins with "PVT_" in any letter case. Short texts and the empty text
// pass.
bool may_hold_private_key(std::string_view text);

// The text, or "<redacted>" when it may hold a private key: what messages
// and diagnostics quote in place of a text they were given.
std::string shown_text(std::string_view text);
// The same without a copy: the text itself, or "<redacted>".
std::string_view shown_view(std::string_view text);

// A copy of the value in which every string and key that may hold a private
// key reads "<redacted>".
json::Value shown_value(const json::Value& value);

// A writer of the generic serialization interface that hands everything on
// to `inner`, each string and key as shown_text has it: what shown_value
// gives, written without copying the value first.
template <class W>
class ShownWriter {
 public:
  explicit ShownWriter(W& inner) : inner_(inner) {}

  void null() { inner_.null(); }
  void boolean(bool value) { inner_.boolean(value); }
  void int64(std::int64_t value) { inner_.int64(value); }
  void uint64(std::uint64_t value) { inner_.uint64(value); }
  void float64(double value) { inner_.float64(value); }
  void string(std::string_view text) { inner_.string(shown_view(text)); }
  void begin_seq(std::size_t n) { inner_.begin_seq(n); }
  void end_seq() { inner_.end_seq(); }
  void begin_tuple(std::size_t n) { inner_.begin_tuple(n); }
  void end_tuple() { inner_.end_tuple(); }
  void begin_map(std::size_t n) { inner_.begin_map(n); }
  void key(std::string_view text) { inner_.key(shown_view(text)); }
  void end_map() { inner_.end_map(); }

 private:
  W& inner_;
};

}  // namespace pelk
