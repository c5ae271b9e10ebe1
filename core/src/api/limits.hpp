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
// The bytes one reply may take on the wire grow with its decoded body, so
// that a body within the limit is read whatever its chunk sizes, while a
// node that sends without end what decodes to nothing (chunk extensions,
// padded chunk sizes, empty compressed blocks) is stopped. Beside the body:
// its heads, the TLS handshake and records, with room to spare.
inline constexpr std::uint64_t kWireBytesBesideBody = 4 * kMaxAllHeadsBytes;
// For each byte of body: a body in chunks of one byte takes 6 ("1\r\nX\r\n");
// the rest is room for a compressed encoding that grew it.
inline constexpr std::uint64_t kWireBytesPerBodyByte = 8;

// The bytes a reply whose decoded body holds body_bytes so far may have
// taken on the wire.
constexpr std::uint64_t wire_bound(std::size_t body_bytes) {
  return kWireBytesBesideBody + kWireBytesPerBodyByte * std::uint64_t{body_bytes};
}

// The pool of idle connections.
inline constexpr std::size_t kMaxIdleConnections = 10;
inline constexpr std::size_t kMaxIdleConnectionsPerOrigin = 3;
inline constexpr std::chrono::seconds kMaxIdleTime{15};

}  // namespace pelk::api
