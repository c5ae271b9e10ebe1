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

bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The second to fourth bytes of a UTF-8 encoded character.
bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// Whether the runs on either side of the gap read as one text broken once:
// it holds at most one character besides white space.
bool joins(std::string_view gap) {
  std::size_t others = 0;
  for (const char c : gap) {
    if (is_white_space(c) || is_continuation_byte(c)) continue;
    if (++others > 1) return false;
  }
  return true;
}

// The stretches of hex digits in a text, found as its runs ask for them.
class HexStretches {
 public:
  explicit HexStretches(std::string_view text) : text_(text) {}

  // Whether the hex digits [start, end) lie within kHexIdLength or more hex
  // digits in a row. Asked in order of the text.
  bool within_id(std::size_t start, std::size_t end) {
    // The runs of one stretch, split by "0"s, find it once.
    if (start >= end_) {
      start_ = start;
      while (start_ > 0 && is_hex_digit(text_[start_ - 1])) --start_;
      end_ = end;
      while (end_ < text_.size() && is_hex_digit(text_[end_])) ++end_;
    }
    return end_ - start_ >= kHexIdLength;
  }

 private:
  std::string_view text_;
  // The last stretch found.
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

// The rule's reading of one text: its words in order, and in each its base58
// runs, each judged alone and joined to the run before it.
class KeyReader {
 public:
  explicit KeyReader(std::string_view text) : text_(text), hex_(text) {}

  // Whether the word [start, end), with the run before it, gives a key away.
  bool word_gives_key(std::size_t start, std::size_t end) {
    const std::string_view word = text_.substr(start, end - start);
    // Public keys and signatures have long base58 bodies too; only one
    // that reads back, checksum included, is known to be no private key.
    // Shorter words are none: a body has a digit for each of its 37 or more
    // bytes at least.
    if (word.size() >= kPrivateKeyBase58Run && is_public_key_or_signature_text(word)) {
      pass_over(end);
      return false;
    }
    const std::size_t alone = starts_with_ignoring_case(word, "pvt_") ? kPrivateKeyNamedRun : kPrivateKeyBase58Run;
    for (std::size_t at = start; at < end;) {
      if (!is_base58_char(text_[at])) {
        ++at;
        continue;
      }
      const std::size_t run_start = at;
      bool hex_only = true;
      for (; at < end && is_base58_char(text_[at]); ++at) hex_only = hex_only && is_hex_digit(text_[at]);
      if (run_gives_key(run_start, at, hex_only, alone)) return true;
    }
    return false;
  }

 private:
  // Whether the run [start, end) gives a key away with `alone` characters,
  // or joined to the run before it.
  bool run_gives_key(std::size_t start, std::size_t end, bool hex_only, std::size_t alone) {
    if (hex_only && hex_.within_id(start, end)) {
      pass_over(end);
      return false;
    }
    const std::size_t length = end - start;
    if (length >= alone) return true;
    if (joinable_ + length >= kPrivateKeyBase58Run && joins(text_.substr(last_end_, start - last_end_))) return true;
    joinable_ = length;
    last_end_ = end;
    return false;
  }

  void pass_over(std::size_t end) {
    joinable_ = 0;
    last_end_ = end;
  }

  std::string_view text_;
  HexStretches hex_;
  // Where the last run, or the last text passed over, ended.
  std::size_t last_end_ = 0;
  // The base58 characters of the last run that the next one may join.
  std::size_t joinable_ = 0;
};

}  // namespace

bool may_hold_private_key(std::string_view text) {
  KeyReader reader(text);
  for (std::size_t at = 0; at < text.size();) {
    if (!is_word_char(text[at])) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    while (at < text.size() && is_word_char(text[at])) ++at;
    if (reader.word_gives_key(start, at)) return true;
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
