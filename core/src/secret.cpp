#include "pelk/secret.hpp"

#include "pelk/base58.hpp"
#include "pelk/diag.hpp"
#include "pelk/json/value.hpp"
#include "pelk/types/crypto.hpp"

namespace pelk {
namespace {

bool is_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i];
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != prefix[i]) return false;
  }
  return true;
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

// A run of `length` or more base58 characters in a row, not all of them hex
// digits: hex texts (checksums, transaction ids) are not keys.
bool has_key_like_run(std::string_view word, std::size_t length) {
  std::size_t run = 0;
  bool hex_only = true;
  for (const char c : word) {
    if (!is_base58_char(c)) {
      run = 0;
      hex_only = true;
      continue;
    }
    ++run;
    hex_only = hex_only && is_hex_digit(c);
    if (run >= length && !hex_only) return true;
  }
  return false;
}

}  // namespace

bool may_hold_private_key(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (!is_word_char(text[at])) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    while (at < text.size() && is_word_char(text[at])) ++at;
    const std::string_view word = text.substr(start, at - start);
    // Public keys and signatures have long base58 bodies too; only one
    // that reads back, checksum included, is known to be no private key.
    if (is_public_key_or_signature_text(word)) continue;
    const bool says_private = starts_with_ignoring_case(word, "pvt_");
    if (has_key_like_run(word, says_private ? kPrivateKeyNamedRun : kPrivateKeyBase58Run)) return true;
  }
  return false;
}

std::string shown_text(std::string_view text) { return std::string(shown_view(text)); }

std::string_view shown_view(std::string_view text) { return may_hold_private_key(text) ? diag::kRedacted : text; }

json::Value shown_value(const json::Value& value) {
  switch (value.kind()) {
    case json::Value::Kind::String: return shown_text(*value.as_string());
    case json::Value::Kind::Array: {
      json::Array items;
      items.reserve(value.as_array()->size());
      for (const json::Value& item : *value.as_array()) items.push_back(shown_value(item));
      return items;
    }
    case json::Value::Kind::Object: {
      json::Object members;
      members.reserve(value.as_object()->size());
      for (const json::Member& m : *value.as_object()) members.push_back(shown_text(m.key), shown_value(m.value));
      return members;
    }
    default: return value;
  }
}

}  // namespace pelk
