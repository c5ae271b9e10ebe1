/*
 * Tests log_tx_trace and parse_trace, which read a node's JSON reply to a transaction as console
 * lines on success or error lines on refusal, and emit diagnostic events. A CaptureSink installed
 * at a chosen level records events while it lives; chain_events keeps those with target
 * pelk::chain and shortens each to a line of level, name and fields, so whole event sequences
 * compare as lists of strings. The cases cover console output, refusals with details, malformed
 * traces, replies of no known shape, private keys hidden in every node text, the size limit on
 * quoted replies, and a pretty dump produced only at TRACE level.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "capture_sink.hpp"
#include "chain_support.hpp"
#include "pelk/chain/trace.hpp"

namespace pelk::chain {
namespace {

using test::json_of;

// One captured event in short: "LEVEL name field=value".
std::string describe(const pelk::test::CapturedEvent& e) {
  // Level name first, then the event name, then every field in the order the sink stored them.
  std::string out(diag::level_name(e.level));
  out += " " + e.name;
  for (const auto& [key, value] : e.fields) out += " " + key + "=" + value;
  return out;
}

// Only events with target pelk::chain are kept, so events from other targets cannot upset the
// exact comparisons.
std::vector<std::string> chain_events(const pelk::test::CaptureSink& sink) {
  std::vector<std::string> out;
  for (const auto& e : sink.events) {
    if (e.target == "pelk::chain") out.push_back(describe(e));
  }
  return out;
}

// One reply with its expected outcome and the exact, ordered list of chain events it must produce.
struct TraceCase {
  std::string reply;
  std::string outcome;              // "" for success, else the full error message
  std::vector<std::string> events;  // at DEBUG and above, target "pelk::chain"
};

void expect_logged(const TraceCase& c) {
  SCOPED_TRACE(c.reply);
  // The sink is at Debug, so parse_trace's TRACE-level dump is not captured and the lists hold
  // only DEBUG and WARN events.
  pelk::test::CaptureSink sink(diag::Level::Debug);
  auto logged = log_tx_trace(json_of(c.reply));
  if (c.outcome.empty()) {
    EXPECT_TRUE(logged.ok()) << full_error_message(logged.error());
  } else {
    ASSERT_FALSE(logged.ok());
    // Every failure, whatever its cause, must be of kind NodeosError.
    EXPECT_EQ(logged.error().kind(), TransactionError::Kind::NodeosError);
    EXPECT_EQ(full_error_message(logged.error()), c.outcome);
  }
  EXPECT_EQ(chain_events(sink), c.events);
}

TEST(Trace, LogTxTraceOutcomesAndEvents) {
  // Success logs a DEBUG header and one quoted line per non-empty console; failure logs WARN, with
  // error lines unquoted. A missing or non-string id gives one WARN and no lines. A refusal's
  // message joins the JSON of error.what and of the first detail's message, null where either is
  // absent or details is empty or not an array. A non-string console, or an action without
  // inline_traces, is malformed.
  const TraceCase kCases[] = {
      {R"({"transaction_id":"ab","processed":{"action_traces":[{"console":"hi","inline_traces":[]}]}})",
       "",
       {"DEBUG event pelk/src/chain:105 message=Console output for tx: ab",
        "DEBUG event pelk/src/chain:110 line=\"hi\""}},
      // Inline traces are visited one level down only; empty consoles add no line.
      {R"({"transaction_id":"ab","processed":{"action_traces":[)"
       R"({"console":"a\nb","inline_traces":[{"console":"c","inline_traces":[{"console":"deep"}]},{"console":""}]},)"
       R"({"inline_traces":[],"console":""}]}})",
       "",
       {"DEBUG event pelk/src/chain:105 message=Console output for tx: ab",
        "DEBUG event pelk/src/chain:110 line=\"a\\nb\"", "DEBUG event pelk/src/chain:110 line=\"c\""}},
      {R"({"transaction_id":"ab","processed":{"action_traces":[]}})", "", {}},
      // Printed nothing, and no id: nothing to log, still a success.
      {R"({"processed":{"action_traces":[{"inline_traces":[]}]}})", "", {}},
      {R"({"processed":{"action_traces":[{"console":"hi","inline_traces":[]}]}})", "",
       {"WARN event pelk/src/chain:102 message=no transaction ID in nodeos log"}},
      {R"({"transaction_id":"ab","processed":{"action_traces":[{"console":"hi"}]}})",
       "Nodeos error: malformed trace",
       {"WARN event pelk/src/chain:106 message=Console output for tx: ab",
        "WARN event pelk/src/chain:111 line=malformed trace"}},
      {R"({"processed":{"action_traces":[{"console":5,"inline_traces":[]}]}})", "Nodeos error: malformed trace",
       {"WARN event pelk/src/chain:102 message=no transaction ID in nodeos log"}},
      {R"({"processed":{"action_traces":[{"console":"x","inline_traces":[{"console":null}]}]}})",
       "Nodeos error: malformed trace",
       {"WARN event pelk/src/chain:102 message=no transaction ID in nodeos log"}},
      {R"({"processed":[]})", "Nodeos error: malformed trace",
       {"WARN event pelk/src/chain:102 message=no transaction ID in nodeos log"}},
      {R"({"processed":null,"error":{}})", "Nodeos error: malformed trace",
       {"WARN event pelk/src/chain:102 message=no transaction ID in nodeos log"}},
      {R"({"error":{"what":"W","details":[{"message":"M"},{"message":"N"}]}})", "Nodeos error: \"W\"\n\"M\"",
       {"WARN event pelk/src/chain:102 message=no transaction ID in nodeos log"}},
      {R"({"transaction_id":7,"error":{}})", "Nodeos error: null\nnull",
       {"WARN event pelk/src/chain:102 message=no transaction ID in nodeos log"}},
      {R"({"error":{"what":{"a":[1]},"details":{"message":"M"}}})", "Nodeos error: {\"a\":[1]}\nnull",
       {"WARN event pelk/src/chain:102 message=no transaction ID in nodeos log"}},
      {R"({"error":{"what":"W","details":[]}})", "Nodeos error: \"W\"\nnull",
       {"WARN event pelk/src/chain:102 message=no transaction ID in nodeos log"}},
      // Only the pretty JSON spans several lines, and is logged piece by piece.
      {R"({"transaction_id":"ab","code":1})", "Nodeos error: Unhandled case!! {\n  \"transaction_id\": \"ab\",\n  \"code\": 1\n}",
       {"WARN event pelk/src/chain:106 message=Console output for tx: ab",
        "WARN event pelk/src/chain:111 line=Unhandled case!! {",
        "WARN event pelk/src/chain:111 line=  \"transaction_id\": \"ab\",",
        "WARN event pelk/src/chain:111 line=  \"code\": 1", "WARN event pelk/src/chain:111 line=}"}},
      {"[]", "Nodeos error: Unhandled case!! []",
       {"WARN event pelk/src/chain:102 message=no transaction ID in nodeos log"}},
  };
  for (const TraceCase& c : kCases) expect_logged(c);
}

// The node's own texts -- a key pasted into a memo and echoed in an
// assertion message, printed to the console, or anywhere else -- are quoted
// through the private-key rule; public keys and signatures still show.
TEST(Trace, NodeTextsShowNoPrivateKey) {
  // wif must become <redacted> wherever it appears; pub must pass through unchanged.
  const std::string wif = "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3";
  const std::string pub = "PUB_K1_6MRyAjQq8ud7hVNYcfnVPJqcVpscN5So8BhtHuGYqET5BoDq63";
  // The detail message contains the key among other words, yet the whole string is expected to
  // become <redacted>.
  const std::string refusal = R"({"error":{"what":"assertion failure","details":[{"message":"assertion failure )"
                              R"(with message: memo )" + wif + R"("}]}})";
  const std::string consoles = R"({"transaction_id":"ab","processed":{"action_traces":[{"console":"key: )" + wif +
                               R"(","inline_traces":[{"console":")" + pub + R"("}]}]}})";
  // The id holds the key after a prefix, and the header is expected to show only <redacted> for
  // it.
  const std::string id_with_lines =
      R"({"transaction_id":"EOS)" + wif + R"(","processed":{"action_traces":[{"console":"hi","inline_traces":[]}]}})";
  // The key appears both as a string value and as an object key; both must be hidden.
  const std::string what = R"({"transaction_id":"ab","error":{"what":{"k":")" + wif + R"("},"details":[{"message":)"
                           R"({")" + wif + R"(":1}}]}})";
  const std::string unhandled = R"({"transaction_id":"ab","memo":")" + wif + R"(","key":")" + pub + R"("})";
  const TraceCase kCases[] = {
      {refusal, "Nodeos error: \"assertion failure\"\n\"<redacted>\"",
       {"WARN event pelk/src/chain:102 message=no transaction ID in nodeos log"}},
      {what, "Nodeos error: {\"k\":\"<redacted>\"}\n{\"<redacted>\":1}",
       {"WARN event pelk/src/chain:106 message=Console output for tx: ab",
        "WARN event pelk/src/chain:111 line={\"k\":\"<redacted>\"}",
        "WARN event pelk/src/chain:111 line={\"<redacted>\":1}"}},
      {consoles, "",
       {"DEBUG event pelk/src/chain:105 message=Console output for tx: ab",
        "DEBUG event pelk/src/chain:110 line=\"<redacted>\"", "DEBUG event pelk/src/chain:110 line=\"" + pub + "\""}},
      {id_with_lines, "",
       {"DEBUG event pelk/src/chain:105 message=Console output for tx: <redacted>",
        "DEBUG event pelk/src/chain:110 line=\"hi\""}},
      {unhandled,
       "Nodeos error: Unhandled case!! {\n  \"transaction_id\": \"ab\",\n  \"memo\": \"<redacted>\",\n  \"key\": \"" +
           pub + "\"\n}",
       {"WARN event pelk/src/chain:106 message=Console output for tx: ab",
        "WARN event pelk/src/chain:111 line=Unhandled case!! {",
        "WARN event pelk/src/chain:111 line=  \"transaction_id\": \"ab\",",
        "WARN event pelk/src/chain:111 line=  \"memo\": \"<redacted>\",",
        "WARN event pelk/src/chain:111 line=  \"key\": \"" + pub + "\"", "WARN event pelk/src/chain:111 line=}"}},
  };
  for (const TraceCase& c : kCases) expect_logged(c);
}

// 2,000 towers of 100 nested arrays: 200,000 arrays in 400 KB, which as
// pretty JSON take some 40 MB of indentation.
std::string deep_arrays_reply() {
  // Each tower is 200 bytes, and the reply has an id but neither processed nor error, so it falls
  // to the no-known-shape path.
  const std::string tower = std::string(100, '[') + std::string(100, ']');
  std::string text = R"({"transaction_id":"ab","arrays":[)" + tower;
  for (int i = 1; i < 2000; ++i) text += "," + tower;
  return text + "]}";
}

// A reply of no known shape is quoted up to the limit whatever its size, in
// the message, in its logged lines and in the TRACE event.
TEST(Trace, UnhandledReplyIsQuotedUpToTheLimit) {
  const json::Value reply = json_of(deep_arrays_reply());
  const std::string head = "Unhandled case!! {\n  \"transaction_id\": \"ab\",\n  \"arrays\": [\n    [\n      [";
  // The sink is at Trace so the pretty dump is captured as well and must be cut like the message.
  pelk::test::CaptureSink sink(diag::Level::Trace);
  auto logged = log_tx_trace(reply);
  ASSERT_FALSE(logged.ok());
  const std::string message = full_error_message(logged.error());
  // The quoted part, cut mark included, is exactly kQuotedReplyLimit characters whatever the
  // reply's size.
  EXPECT_EQ(message.size(), std::string("Nodeos error: Unhandled case!! ").size() + kQuotedReplyLimit);
  EXPECT_TRUE(message.starts_with("Nodeos error: " + head)) << message.substr(0, 100);
  EXPECT_TRUE(message.ends_with(kCutMark));

  ASSERT_GE(sink.events.size(), 2u);
  // The first captured event is the TRACE dump, cut to the same limit after its own prefix.
  const std::string& parsed = sink.events.front().fields.at("message");
  EXPECT_EQ(parsed.size(), std::string("parse trace: ").size() + kQuotedReplyLimit);
  EXPECT_TRUE(parsed.ends_with(kCutMark));
  // The logged lines end with the mark, on a line of its own.
  EXPECT_EQ(sink.events.back().fields.at("line"), kCutMark.substr(1));
}

TEST(Trace, ParseTraceGivesTheLinesEitherWay) {
  // A console line comes back as JSON text, so the embedded quote is escaped.
  auto console = parse_trace(json_of(R"({"processed":{"action_traces":[{"console":"q\"","inline_traces":[]}]}})"));
  ASSERT_TRUE(console.ok());
  EXPECT_EQ(*console, TraceLines{R"("q\"")"});
  auto refused = parse_trace(json_of(R"({"error":{"what":"W"}})"));
  ASSERT_FALSE(refused.ok());
  // With no details, the second error line is null.
  EXPECT_EQ(refused.error(), (TraceLines{R"("W")", "null"}));
  // A failure through check drops what was gathered before it.
  auto malformed = parse_trace(json_of(R"({"processed":{"action_traces":[{"console":"a","inline_traces":[]},{}]}})"));
  ASSERT_FALSE(malformed.ok());
  EXPECT_EQ(malformed.error(), TraceLines{"malformed trace"});
}

TEST(Trace, PrettyTraceIsBuiltOnlyWhenTraceIsOn) {
  // A successful parse at Debug emits nothing at all; at Trace it emits one dump indented by two
  // spaces per level.
  const json::Value reply = json_of(R"({"processed":{"action_traces":[]}})");
  {
    pelk::test::CaptureSink sink(diag::Level::Debug);
    EXPECT_TRUE(parse_trace(reply).ok());
    EXPECT_TRUE(sink.events.empty());
  }
  pelk::test::CaptureSink sink(diag::Level::Trace);
  EXPECT_TRUE(parse_trace(reply).ok());
  EXPECT_EQ(chain_events(sink),
            std::vector<std::string>{"TRACE event pelk/src/chain:120 message=parse trace: {\n  \"processed\": {\n"
                                     "    \"action_traces\": []\n  }\n}"});
}

// A key in the reply (an action's data echoed by the node) is not shown,
// in the event or in the message of a reply of no known shape.
TEST(Trace, PrettyTraceShowsNoPrivateKey) {
  // The key sits inside an action's data, which the pretty dump prints in full.
  const json::Value reply = json_of(
      R"({"processed":{"action_traces":[{"act":{"data":{"k":"5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3"}}}]}})");
  pelk::test::CaptureSink sink(diag::Level::Trace);
  (void)parse_trace(reply);
  const std::vector<std::string> events = chain_events(sink);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NE(events[0].find("\"k\": \"<redacted>\""), std::string::npos) << events[0];
  // A reply of no known shape is refused with its pretty JSON, in which the key must also be
  // hidden.
  const auto unknown = parse_trace(json_of(R"({"k":"5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3"})"));
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error(), TraceLines{"Unhandled case!! {\n  \"k\": \"<redacted>\"\n}"});
}

}  // namespace
}  // namespace pelk::chain
