#pragma once
// The diagnostic events of the one-shot push and of trace logging. Each has
// a fixed name of its own, which sinks use to tell them apart.

#include <string_view>

namespace pelk::chain::events {

inline constexpr std::string_view kTarget = "pelk::chain";

// DEBUG "PUSH ACTION: {actor} {contract} {action} {args}".
inline constexpr std::string_view kPushAction = "event pelk/src/chain:183";
// TRACE "parse trace: {trace}", the reply as pretty JSON.
inline constexpr std::string_view kParseTrace = "event pelk/src/chain:120";
// "Console output for tx: {id}": DEBUG on success, WARN on failure.
inline constexpr std::string_view kConsoleHeader = "event pelk/src/chain:105";
inline constexpr std::string_view kFailureHeader = "event pelk/src/chain:106";
// One field `line` per line: DEBUG on success, WARN on failure.
inline constexpr std::string_view kConsoleLine = "event pelk/src/chain:110";
inline constexpr std::string_view kFailureLine = "event pelk/src/chain:111";
// WARN "no transaction ID in nodeos log".
inline constexpr std::string_view kNoTransactionId = "event pelk/src/chain:102";

}  // namespace pelk::chain::events
