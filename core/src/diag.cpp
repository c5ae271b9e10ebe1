/*
 * Routes diagnostic events and spans to one process-wide sink set by set_sink; with no sink set,
 * emitting does nothing. A Span enters only when the sink enables its level and target, taking an
 * id from a shared counter. Its destructor reports the exit with that id and no fields.
 * SecretScope keeps a per-thread nesting count that in_secret_scope reads.
 */
#include "pelk/diag.hpp"

#include <atomic>

namespace pelk::diag {
namespace {

std::atomic<Sink*> g_sink{nullptr};
std::atomic<std::uint64_t> g_next_span_id{1};
thread_local int t_secret_depth = 0;

}  // namespace

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Trace: return "TRACE";
    case Level::Debug: return "DEBUG";
    case Level::Info: return "INFO";
    case Level::Warn: return "WARN";
    case Level::Error: return "ERROR";
  }
  return "?";
}

void set_sink(Sink* sink) { g_sink.store(sink, std::memory_order_release); }

Sink* current_sink() { return g_sink.load(std::memory_order_acquire); }

void emit(Level level, std::string_view target, std::initializer_list<Field> fields) {
  emit_named(level, target, {}, fields);
}

void emit_named(Level level, std::string_view target, std::string_view name, std::initializer_list<Field> fields) {
  Sink* sink = current_sink();
  if (sink == nullptr) return;
  sink->event(Event{level, target, std::span<const Field>(fields.begin(), fields.size()), name});
}

bool in_secret_scope() { return t_secret_depth > 0; }

SecretScope::SecretScope() { ++t_secret_depth; }
SecretScope::~SecretScope() { --t_secret_depth; }

Span::Span(Level level, std::string_view target, std::string_view name,
           std::initializer_list<Field> fields)
    : level_(level), target_(target), name_(name) {
  Sink* sink = current_sink();
  if (sink == nullptr || !sink->enabled(level, target)) return;
  sink_ = sink;
  id_ = g_next_span_id.fetch_add(1, std::memory_order_relaxed);
  sink_->enter(SpanRecord{id_, level_, target_, name_,
                          std::span<const Field>(fields.begin(), fields.size())});
}

Span::~Span() {
  // Uses the sink captured at entry, not the current one, so the enter and exit of one span reach
  // the same sink.
  if (sink_ != nullptr) sink_->exit(SpanRecord{id_, level_, target_, name_, {}});
}

}  // namespace pelk::diag
