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
  std::string out(diag::level_name(e.level));
  out += " " + e.name;
  for (const auto& [key, value] : e.fields) out += " " + key + "=" + value;
  return out;
}

std::vector<std::string> chain_events(const pelk::test::CaptureSink& sink) {
  std::vector<std::string> out;
  for (const auto& e : sink.events) {
    if (e.target == "pelk::chain") out.push_back(describe(e));
  }
  return out;
}

struct TraceCase {
  std::string_view reply;
  std::string_view outcome;                  // "" for success, else the full error message
  std::vector<std::string_view> events;      // at DEBUG and above, target "pelk::chain"
};

TEST(Trace, LogTxTraceOutcomesAndEvents) {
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
  for (const TraceCase& c : kCases) {
    SCOPED_TRACE(c.reply);
    pelk::test::CaptureSink sink(diag::Level::Debug);
    auto logged = log_tx_trace(json_of(c.reply));
    if (c.outcome.empty()) {
      EXPECT_TRUE(logged.ok()) << full_error_message(logged.error());
    } else {
      ASSERT_FALSE(logged.ok());
      EXPECT_EQ(logged.error().kind(), TransactionError::Kind::NodeosError);
      EXPECT_EQ(full_error_message(logged.error()), c.outcome);
    }
    EXPECT_EQ(chain_events(sink), std::vector<std::string>(c.events.begin(), c.events.end()));
  }
}

TEST(Trace, ParseTraceGivesTheLinesEitherWay) {
  auto console = parse_trace(json_of(R"({"processed":{"action_traces":[{"console":"q\"","inline_traces":[]}]}})"));
  ASSERT_TRUE(console.ok());
  EXPECT_EQ(*console, TraceLines{R"("q\"")"});
  auto refused = parse_trace(json_of(R"({"error":{"what":"W"}})"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), (TraceLines{R"("W")", "null"}));
  // A failure through check drops what was gathered before it.
  auto malformed = parse_trace(json_of(R"({"processed":{"action_traces":[{"console":"a","inline_traces":[]},{}]}})"));
  ASSERT_FALSE(malformed.ok());
  EXPECT_EQ(malformed.error(), TraceLines{"malformed trace"});
}

TEST(Trace, PrettyTraceIsBuiltOnlyWhenTraceIsOn) {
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
  const json::Value reply = json_of(
      R"({"processed":{"action_traces":[{"act":{"data":{"k":"5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3"}}}]}})");
  pelk::test::CaptureSink sink(diag::Level::Trace);
  (void)parse_trace(reply);
  const std::vector<std::string> events = chain_events(sink);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NE(events[0].find("\"k\": \"<redacted>\""), std::string::npos) << events[0];
  const auto unknown = parse_trace(json_of(R"({"k":"5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3"})"));
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error(), TraceLines{"Unhandled case!! {\n  \"k\": \"<redacted>\"\n}"});
}

}  // namespace
}  // namespace pelk::chain
