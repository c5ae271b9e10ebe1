#include "pelk/chain/trace.hpp"

#include <optional>

#include "events.hpp"
#include "pelk/diag.hpp"
#include "pelk/json/writer.hpp"
#include "pelk/secret.hpp"

namespace pelk::chain {

namespace {

using diag::Level;

// The value itself when present; the failure ["malformed trace"] when null.
template <class T>
Result<const T*, TraceLines> check(const T* value) {
  if (value == nullptr) return fail(TraceLines{"malformed trace"});
  return value;
}
template <class T>
Result<T, TraceLines> check(std::optional<T> value) {
  if (!value) return fail(TraceLines{"malformed trace"});
  return *value;
}

std::string quoted(std::string_view text) {
  std::string out;
  json::append_quoted(out, text);
  return out;
}

// The whole reply as pretty JSON, without any private key, cut at
// kQuotedReplyLimit: a reply of millions of nested values would otherwise
// quote as gigabytes of indentation.
std::string quoted_reply(const json::Value& reply) {
  json::BoundedTextWriter writer(json::TextStyle::Pretty, kQuotedReplyLimit - kCutMark.size());
  ShownWriter shown(writer);
  reply.serialize(shown);
  const bool cut = writer.cut();
  std::string text = std::move(writer).take();
  if (cut) text += kCutMark;
  return text;
}

// Appends the trace's console text, when it has one that is not empty.
Result<void, TraceLines> collect_console(const json::Value& action_trace, TraceLines& lines) {
  const json::Value* console = action_trace.find("console");
  if (console == nullptr) return {};
  PELK_TRY(const std::string_view text, check(console->as_string()));
  if (!text.empty()) lines.push_back(quoted(shown_view(text)));
  return {};
}

// The console lines of the action traces and of their own inline traces
// (not of inline traces further down).
Result<TraceLines, TraceLines> console_lines(const json::Value& processed) {
  PELK_TRY(const json::Array* traces, check(processed.member_or_null("action_traces").as_array()));
  TraceLines lines;
  for (const json::Value& action_trace : *traces) {
    PELK_TRY_VOID(collect_console(action_trace, lines));
    PELK_TRY(const json::Array* inline_traces, check(action_trace.member_or_null("inline_traces").as_array()));
    for (const json::Value& inline_trace : *inline_traces) {
      PELK_TRY_VOID(collect_console(inline_trace, lines));
    }
  }
  return lines;
}

// The node's refusal: its "what" and the "message" of its first detail.
TraceLines error_lines(const json::Value& error) {
  static const json::Value kNoDetail;
  const json::Array* details = error.member_or_null("details").as_array();
  const json::Value& first_detail = details != nullptr && !details->empty() ? details->front() : kNoDetail;
  return {json::to_string(shown_value(error.member_or_null("what"))),
          json::to_string(shown_value(first_detail.member_or_null("message")))};
}

// Splits at each line feed, dropping one carriage return before it; a final
// line feed leaves no empty piece after it.
template <class F>
void for_each_piece(std::string_view text, F&& f) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view piece = text.substr(0, end);
    if (end != std::string_view::npos && piece.ends_with('\r')) piece.remove_suffix(1);
    f(piece);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

void log_lines(const json::Value& trace, const TraceLines& lines, bool succeeded) {
  const auto id = trace.member_or_null("transaction_id").as_string();
  if (!id) {
    PELK_NAMED_EVENT(Level::Warn, events::kTarget, events::kNoTransactionId,
                     diag::Field{"message", "no transaction ID in nodeos log"});
    return;
  }
  const Level level = succeeded ? Level::Debug : Level::Warn;
  if (!diag::enabled(level, events::kTarget)) return;
  diag::emit_named(level, events::kTarget, succeeded ? events::kConsoleHeader : events::kFailureHeader,
                   {diag::Field{"message", "Console output for tx: " + shown_text(*id)}});
  const std::string_view line_event = succeeded ? events::kConsoleLine : events::kFailureLine;
  for (const std::string& line : lines) {
    for_each_piece(line, [&](std::string_view piece) {
      diag::emit_named(level, events::kTarget, line_event, {diag::Field{"line", std::string(piece)}});
    });
  }
}

std::string join_lines(const TraceLines& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) out += '\n';
    out += lines[i];
  }
  return out;
}

}  // namespace

Result<TraceLines, TraceLines> parse_trace(const json::Value& trace) {
  PELK_NAMED_EVENT(Level::Trace, events::kTarget, events::kParseTrace,
                   diag::Field{"message", "parse trace: " + quoted_reply(trace)});
  if (const json::Value* processed = trace.find("processed")) return console_lines(*processed);
  if (const json::Value* error = trace.find("error")) return fail(error_lines(*error));
  return fail(TraceLines{"Unhandled case!! " + quoted_reply(trace)});
}

Result<void, TransactionError> log_tx_trace(const json::Value& trace) {
  auto parsed = parse_trace(trace);
  const bool succeeded = parsed.ok();
  const TraceLines& lines = succeeded ? parsed.value() : parsed.error();
  if (!lines.empty()) log_lines(trace, lines, succeeded);
  if (succeeded) return {};
  return fail(TransactionError::nodeos_error(join_lines(lines)));
}

}  // namespace pelk::chain
