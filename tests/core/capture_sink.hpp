#pragma once
// A diagnostics sink that records everything, installed for its lifetime.

#include <map>
#include <string>
#include <vector>

#include "pelk/diag.hpp"

namespace pelk::test {

struct CapturedEvent {
  diag::Level level;
  std::string target;
  std::map<std::string, std::string> fields;
  std::string name;  // empty for an event without a name
};

struct CapturedSpan {
  std::string target;
  std::string name;
  std::map<std::string, std::string> fields;
};

class CaptureSink final : public diag::Sink {
 public:
  explicit CaptureSink(diag::Level min_level = diag::Level::Trace) : min_level_(min_level) { diag::set_sink(this); }
  ~CaptureSink() override { diag::set_sink(nullptr); }

  bool enabled(diag::Level level, std::string_view) const override { return level >= min_level_; }
  void event(const diag::Event& e) override {
    events.push_back({e.level, std::string(e.target), collect(e.fields), std::string(e.name)});
  }
  void enter(const diag::SpanRecord& s) override {
    spans.push_back({std::string(s.target), std::string(s.name), collect(s.fields)});
  }
  void exit(const diag::SpanRecord& s) override { exited.push_back(std::string(s.name)); }

  // Every field value of every event and span, for checks that a secret never shows.
  std::string all_text() const {
    std::string out;
    for (const auto& e : events)
      for (const auto& [k, v] : e.fields) out += k + "=" + v + "\n";
    for (const auto& s : spans)
      for (const auto& [k, v] : s.fields) out += k + "=" + v + "\n";
    return out;
  }

  std::vector<CapturedEvent> events;
  std::vector<CapturedSpan> spans;
  // The names of the spans left, in the order they were left.
  std::vector<std::string> exited;

 private:
  static std::map<std::string, std::string> collect(std::span<const diag::Field> fields) {
    std::map<std::string, std::string> out;
    for (const auto& f : fields) out[std::string(f.name)] = f.value;
    return out;
  }
  diag::Level min_level_;
};

}  // namespace pelk::test
