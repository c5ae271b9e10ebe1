#pragma once
// Structured diagnostics: events and spans with a level, a target (the module
// path, such as "pelk::bytestream") and named fields. No sink is installed by
// default, and then checking for one costs a single atomic load: callers build
// field values only after `enabled` said yes (use PELK_EVENT).
//
// Secrets never reach a sink: a field made with `secret()` carries only the
// text "<redacted>", and while a `SecretScope` is alive on a thread the
// readers that would dump raw bytes (the byte stream) redact them.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelk::diag {

enum class Level : std::uint8_t { Trace, Debug, Info, Warn, Error };

std::string_view level_name(Level level);

struct Field {
  std::string_view name;
  std::string value;
};

inline constexpr std::string_view kRedacted = "<redacted>";

// A field whose value must not be shown.
inline Field secret(std::string_view name) { return {name, std::string(kRedacted)}; }

struct Event {
  Level level;
  std::string_view target;
  std::span<const Field> fields;
  // The event's own name, such as "event pelk/src/chain:183", so that sinks
  // can tell events apart; empty for events that have none.
  std::string_view name = {};
};

struct SpanRecord {
  std::uint64_t id;
  Level level;
  std::string_view target;
  std::string_view name;
  std::span<const Field> fields;
};

class Sink {
 public:
  virtual ~Sink() = default;
  virtual bool enabled(Level level, std::string_view target) const = 0;
  virtual void event(const Event& event) = 0;
  virtual void enter(const SpanRecord&) {}
  virtual void exit(const SpanRecord&) {}
};

// Installs a sink (not owned; null removes it). Not meant to race with
// events in flight: install before use, remove after.
void set_sink(Sink* sink);
Sink* current_sink();

inline bool enabled(Level level, std::string_view target) {
  Sink* sink = current_sink();
  return sink != nullptr && sink->enabled(level, target);
}

void emit(Level level, std::string_view target, std::initializer_list<Field> fields);
void emit_named(Level level, std::string_view target, std::string_view name, std::initializer_list<Field> fields);

// True while a SecretScope is alive on this thread.
bool in_secret_scope();

class SecretScope {
 public:
  SecretScope();
  ~SecretScope();
  SecretScope(const SecretScope&) = delete;
  SecretScope& operator=(const SecretScope&) = delete;
};

// A span: entered on construction and left on destruction, when enabled.
class Span {
 public:
  Span(Level level, std::string_view target, std::string_view name,
       std::initializer_list<Field> fields = {});
  ~Span();
  Span(const Span&) = delete;
  Span& operator=(const Span&) = delete;

 private:
  Sink* sink_ = nullptr;
  std::uint64_t id_ = 0;
  Level level_;
  std::string_view target_;
  std::string_view name_;
};

}  // namespace pelk::diag

// Emits an event; the field expressions are evaluated only when enabled.
#define PELK_EVENT(level, target, ...)                                 \
  do {                                                                 \
    if (::pelk::diag::enabled((level), (target)))                      \
      ::pelk::diag::emit((level), (target), {__VA_ARGS__});            \
  } while (0)

// Emits an event with a name of its own; fields as for PELK_EVENT.
#define PELK_NAMED_EVENT(level, target, name, ...)                       \
  do {                                                                   \
    if (::pelk::diag::enabled((level), (target)))                        \
      ::pelk::diag::emit_named((level), (target), (name), {__VA_ARGS__}); \
  } while (0)

// Declares `var`, a span that is entered (and its field expressions
// evaluated) only when enabled, and left at the end of the enclosing scope.
#define PELK_SPAN(var, level, target, name, ...)        \
  std::optional<::pelk::diag::Span> var;               \
  if (::pelk::diag::enabled((level), (target)))        \
  var.emplace((level), (target), (name), std::initializer_list<::pelk::diag::Field>{__VA_ARGS__})
