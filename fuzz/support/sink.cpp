#include "support/sink.hpp"

#include "pelk/diag.hpp"

namespace pelk::fuzz {
namespace {

class Everything final : public diag::Sink {
 public:
  bool enabled(diag::Level, std::string_view) const override { return true; }
  void event(const diag::Event& event) override { touch(event.fields); }
  void enter(const diag::SpanRecord& span) override { touch(span.fields); }

 private:
  // Reads each text, so that one made wrongly shows under the sanitizers.
  void touch(std::span<const diag::Field> fields) {
    for (const diag::Field& field : fields) {
      for (const char c : field.value) checksum_ += static_cast<unsigned char>(c);
    }
  }
  unsigned checksum_ = 0;
};

}  // namespace

void install_sink_for_everything() {
  static Everything sink;
  diag::set_sink(&sink);
}

}  // namespace pelk::fuzz
