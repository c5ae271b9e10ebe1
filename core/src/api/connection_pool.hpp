#pragma once
// The agent's pool of idle connections: easy handles that each keep one open
// connection, filed under the origin they last talked to. At most 10 are
// kept, 3 per origin, each for at most 15 seconds; the oldest go first.
// Requests take a handle out for their whole length, so one handle never
// serves two threads at once. A process made by fork() uses none of the
// handles it inherited: their connections are its parent's.

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "api/easy_handle.hpp"
#include "api/proxy.hpp"

namespace pelk::api {

class ConnectionPool {
 public:
  explicit ConnectionPool(ProxySettings proxy);

  const ProxySettings& proxy() const { return proxy_; }

  // The most recently used idle handle for origin whose connection is
  // quiet, or a new handle; the idle handles passed over on the way are
  // closed. Fails as EasyHandle::create does.
  Result<std::unique_ptr<EasyHandle>, ClientError> take(std::string_view origin);
  // Keeps the handle when its connection is still open, else drops it.
  void put_back(std::string origin, std::unique_ptr<EasyHandle> handle);

 private:
  using Clock = std::chrono::steady_clock;
  struct Idle {
    std::string origin;
    std::unique_ptr<EasyHandle> handle;
    Clock::time_point since;
  };

  // Moves the handles idle for too long, and those of another process, into
  // dropped.
  void drop_unusable(Clock::time_point now, std::vector<std::unique_ptr<EasyHandle>>& dropped);
  // Takes the most recently used idle handle for origin out of the pool;
  // null when there is none.
  std::unique_ptr<EasyHandle> take_latest(std::string_view origin);

  const ProxySettings proxy_;
  std::mutex mutex_;
  std::deque<Idle> idle_;  // oldest first
  pid_t process_;          // whose handles idle_ holds
};

}  // namespace pelk::api
