/*
 * Text grows as calls arrive. A stack of "first item" flags, one per open sequence, tuple or map,
 * decides where commas go, and a key suppresses the comma before its value. Strings and keys are
 * written inside quotes exactly as given.
 */
#pragma once
// A writer of the generic serialization interface that records what it is
// handed as compact JSON-like text, for checking serialized forms.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelk::test {

class RecordWriter {
 public:
  void null() { item("null"); }
  void boolean(bool b) { item(b ? "true" : "false"); }
  void int64(std::int64_t v) { item(std::to_string(v)); }
  void uint64(std::uint64_t v) { item(std::to_string(v)); }
  void float64(double v) { item(std::to_string(v)); }
  void string(std::string_view s) { item("\"" + std::string(s) + "\""); }
  void begin_seq(std::size_t) { open('['); }
  void end_seq() { close(']'); }
  void begin_tuple(std::size_t) { open('['); }
  void end_tuple() { close(']'); }
  void begin_map(std::size_t) { open('{'); }
  void key(std::string_view k) {
    item("\"" + std::string(k) + "\":");
    after_key_ = true;
  }
  void end_map() { close('}'); }

  const std::string& text() const { return text_; }

 private:
  // For begin_map, key("a"), uint64(1), key("b"), uint64(2), end_map the text becomes
  // {"a":1,"b":2}. A comma goes only before an item that is neither first in its container nor
  // right after a key.
  void item(const std::string& s) {
    if (!after_key_ && !first_.empty() && !first_.back()) text_ += ',';
    if (!first_.empty()) first_.back() = false;
    after_key_ = false;
    text_ += s;
  }
  void open(char c) {
    item(std::string(1, c));
    first_.push_back(true);
  }
  void close(char c) {
    first_.pop_back();
    text_ += c;
  }

  std::string text_;
  std::vector<bool> first_;
  bool after_key_ = false;
};

template <class T>
std::string recorded(const T& value) {
  RecordWriter w;
  value.serialize(w);
  return w.text();
}

}  // namespace pelk::test
