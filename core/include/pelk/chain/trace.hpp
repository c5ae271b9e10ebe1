#pragma once
// Reading the node's reply to a pushed transaction (its trace): the
// contracts' console output on success, the node's explanation on refusal,
// and logging either to the diagnostics under the target "pelk::chain".

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "pelk/chain/error.hpp"
#include "pelk/json/value.hpp"
#include "pelk/result.hpp"

namespace pelk::chain {

// Lines of text: console output on success, the failure's explanation else.
using TraceLines = std::vector<std::string>;

// A reply quoted whole, as pretty JSON, takes at most this many bytes: a
// longer one is cut there and ends in kCutMark, which the bytes include.
inline constexpr std::size_t kQuotedReplyLimit = 64 * 1024;
inline constexpr std::string_view kCutMark = "\n... (cut)";

// A "processed" trace gives the non-empty console texts of its action traces
// and their direct inline traces, each as JSON text (quoted and escaped); an
// "error" reply fails with its "what" and its first detail's "message" as
// JSON text; any other reply fails with "Unhandled case!! " and the reply as
// pretty JSON, cut at kQuotedReplyLimit. A trace missing what it needs fails
// with ["malformed trace"]. The node's texts are quoted as shown_text has
// them.
Result<TraceLines, TraceLines> parse_trace(const json::Value& trace);

// Parses the trace and logs its lines, one event per line piece; a failed
// trace is returned as NodeosError with its lines joined by line feeds.
Result<void, TransactionError> log_tx_trace(const json::Value& trace);

}  // namespace pelk::chain
