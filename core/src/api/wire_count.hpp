#pragma once
// What one exchange took off the wire, over the sockets libcurl holds open
// for a handle. Each socket is counted from its own start: one opened during
// the exchange from its first byte, one open before it from its first
// reading in it; a socket that closes during the exchange keeps what it
// counted. So a connection that dies and the one that replaces it never
// count against each other.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pelk::api {

class WireCount {
 public:
  using Socket = int;

  struct Followed {
    Socket socket;
    // Its reading when the exchange began to count it; none until its first
    // reading, for a socket open before the exchange.
    std::optional<std::uint64_t> start;
    std::uint64_t last = 0;  // its last reading
  };

  // Room for max_sockets sockets at once, so that following one never
  // allocates.
  explicit WireCount(std::size_t max_sockets) { sockets_.reserve(max_sockets); }

  // Follows a socket just opened; false when there is no room for it.
  bool opened(Socket socket);
  // Stops following a socket that closes; its last reading, when one could
  // be had, counts what it took since the reading before.
  void closed(Socket socket, std::optional<std::uint64_t> reading);
  // A new exchange: the sockets open now count from their next reading.
  void restart();
  // A reading of an open socket: the bytes it has taken since it was opened.
  void read(Socket socket, std::uint64_t reading);
  // What the exchange has taken so far, over all its sockets.
  std::uint64_t total() const;

  // The sockets followed, in the order they were opened.
  std::span<const Followed> sockets() const { return sockets_; }

 private:
  std::vector<Followed> sockets_;
  std::uint64_t closed_bytes_ = 0;  // of the sockets closed during the exchange
};

}  // namespace pelk::api
