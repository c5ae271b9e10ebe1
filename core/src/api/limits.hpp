#pragma once
// The bounds of the HTTP client: what one reply may take, and the idle
// connections the agent keeps.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace pelk::api {

// One head of a reply (an interim or the final one), and the decoded body.
inline constexpr std::size_t kMaxHeadBytes = 65536;
inline constexpr std::size_t kMaxBodyBytes = 10485760;
// Every head of one reply together: its interim heads, final head and
// trailers.
inline constexpr std::size_t kMaxAllHeadsBytes = 4 * kMaxHeadBytes;
// The bytes one reply may take on the wire, its heads, chunk framing, TLS
// records and encoding included: far more than an honest reply within the
// limits needs, and an end for a node that sends without end what decodes
// to nothing, such as chunk extensions or empty compressed blocks.
inline constexpr std::uint64_t kMaxWireBytes = 4 * std::uint64_t{kMaxHeadBytes + kMaxBodyBytes};

// The pool of idle connections.
inline constexpr std::size_t kMaxIdleConnections = 10;
inline constexpr std::size_t kMaxIdleConnectionsPerOrigin = 3;
inline constexpr std::chrono::seconds kMaxIdleTime{15};

}  // namespace pelk::api
