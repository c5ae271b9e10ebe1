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

// The fewest base58 characters of a private key that may give it away: its
// shortest body less a dozen, which a search checked against the account's
// public key still recovers. WIF texts take 51 characters; the body after
// "PVT_K1_" takes 48 to 50 in all but a few keys in a million.
inline constexpr std::size_t kPrivateKeyBase58Run = 36;
// Fewer in a word that announces a private key with "PVT_".
inline constexpr std::size_t kPrivateKeyNamedRun = 16;
// The fewest hex digits in a row that read as an id, a checksum or hex data
// rather than as a piece of a key: 16 bytes.
inline constexpr std::size_t kHexIdLength = 32;

// Whether the text may hold a private key, in any of its text forms or close
// to one (cut short, a character changed, broken once by a separator), and
// so must never be quoted. The text is read as runs of base58 characters,
// and it gives a key away when it holds kPrivateKeyBase58Run or more of them
// in one run, or in two runs joined by a gap that holds at most one
// character besides white space (a byte, or one UTF-8 encoded character;
// white space is space, tab, CR and LF). In a word (a run of ASCII letters,
// digits and "_") that begins with "PVT_" in any letter case, one run of
// kPrivateKeyNamedRun suffices. Passed over, and joined to nothing: a word
// that is a valid public key or signature text, checksum included
// (is_public_key_or_signature_text), and a run of hex digits only that lies
// within kHexIdLength or more hex digits in a row. Short texts and the empty
// text pass. The cost is linear in the text's length, with no allocation but
// in checking a word that begins like a public key or signature.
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
