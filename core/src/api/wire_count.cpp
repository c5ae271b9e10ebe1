/*
 * Sums the bytes one exchange took across sockets that open, close or replace each other during
 * it. Each followed socket keeps a start reading and its last reading. A closing socket folds its
 * share into closed_bytes_, and restart clears the starts so that sockets carried over count from
 * their next reading.
 */
#include "api/wire_count.hpp"

#include <algorithm>

namespace pelk::api {
namespace {

// What a socket took from its start to a reading; readings only grow, but
// none is trusted to.
std::uint64_t taken(const WireCount::Followed& followed, std::uint64_t reading) {
  // A missing start, or a reading below the start, counts as 0, so the subtraction never wraps.
  if (!followed.start || reading < *followed.start) return 0;
  return reading - *followed.start;
}

}  // namespace

bool WireCount::opened(Socket socket) {
  if (sockets_.size() == sockets_.capacity()) return false;
  // A new socket starts at 0, since its readings count from its opening.
  sockets_.push_back({socket, 0, 0});
  return true;
}

void WireCount::closed(Socket socket, std::optional<std::uint64_t> reading) {
  const auto same_socket = [&](const Followed& followed) { return followed.socket == socket; };
  const auto followed = std::find_if(sockets_.begin(), sockets_.end(), same_socket);
  if (followed == sockets_.end()) return;
  // Takes the larger of the closing reading and the last one. A missing reading falls back to
  // last.
  closed_bytes_ += taken(*followed, std::max(reading.value_or(0), followed->last));
  sockets_.erase(followed);
}

void WireCount::restart() {
  for (Followed& followed : sockets_) followed = {followed.socket, std::nullopt, 0};
  closed_bytes_ = 0;
}

void WireCount::read(Socket socket, std::uint64_t reading) {
  for (Followed& followed : sockets_) {
    if (followed.socket != socket) continue;
    // The first reading after restart becomes the start, so earlier traffic is not counted.
    if (!followed.start) followed.start = reading;
    followed.last = reading;
  }
}

std::uint64_t WireCount::total() const {
  std::uint64_t total = closed_bytes_;
  for (const Followed& followed : sockets_) total += taken(followed, followed.last);
  return total;
}

}  // namespace pelk::api
