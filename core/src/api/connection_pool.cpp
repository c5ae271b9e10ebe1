/*
 * Keeps idle easy handles in one deque, oldest first, guarded by one mutex. Both take and put_back
 * begin by dropping handles idle past kMaxIdleTime or inherited through fork(). take then searches
 * from the newest end for the origin and closes the unquiet handles it passes. put_back evicts the
 * oldest handle of the same origin at the per-origin cap, or else the oldest of all at the total
 * cap, then appends.
 */
#include "api/connection_pool.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstddef>

#include "api/limits.hpp"

namespace pelk::api {

// Handles are closed outside the lock: closing a connection can write to it.

ConnectionPool::ConnectionPool(ProxySettings proxy) : proxy_(std::move(proxy)), process_(getpid()) {}

void ConnectionPool::drop_unusable(Clock::time_point now, std::vector<std::unique_ptr<EasyHandle>>& dropped) {
  if (const pid_t process = getpid(); process != process_) {
    // A child of fork(): every idle handle is the parent's.
    for (Idle& idle : idle_) dropped.push_back(std::move(idle.handle));
    idle_.clear();
    process_ = process;
  }
  // Because entries are appended with a steady-clock now taken under the lock, the front is always
  // the oldest, so the scan can stop at the first one still fresh.
  while (!idle_.empty() && now - idle_.front().since > kMaxIdleTime) {
    dropped.push_back(std::move(idle_.front().handle));
    idle_.pop_front();
  }
}

Result<std::unique_ptr<EasyHandle>, ClientError> ConnectionPool::take(std::string_view origin) {
  // Declared before the lock, so the handles it collects are destroyed after the lock is released.
  std::vector<std::unique_ptr<EasyHandle>> dropped;
  {
    const std::lock_guard lock(mutex_);
    drop_unusable(Clock::now(), dropped);
    while (std::unique_ptr<EasyHandle> handle = take_latest(origin)) {
      // Nothing has been sent on a connection found unfit, so a new one may
      // carry any request in its place.
      if (handle->connection_is_quiet()) return handle;
      dropped.push_back(std::move(handle));
    }
  }
  return EasyHandle::create(proxy_);
}

std::unique_ptr<EasyHandle> ConnectionPool::take_latest(std::string_view origin) {
  const auto same_origin = [&](const Idle& idle) { return idle.origin == origin; };
  const auto latest = std::find_if(idle_.rbegin(), idle_.rend(), same_origin);
  if (latest == idle_.rend()) return nullptr;
  std::unique_ptr<EasyHandle> handle = std::move(latest->handle);
  // next(latest).base() is the forward iterator to the same element the reverse iterator points
  // at.
  idle_.erase(std::next(latest).base());
  return handle;
}

void ConnectionPool::put_back(std::string origin, std::unique_ptr<EasyHandle> handle) {
  // A handle without a connection is destroyed here, before the lock is taken.
  if (!handle->has_open_connection()) return;
  std::vector<std::unique_ptr<EasyHandle>> dropped;
  const std::lock_guard lock(mutex_);
  const Clock::time_point now = Clock::now();
  drop_unusable(now, dropped);
  const auto same_origin = [&](const Idle& idle) { return idle.origin == origin; };
  // At most one entry is evicted, since each append adds only one.
  if (static_cast<std::size_t>(std::count_if(idle_.begin(), idle_.end(), same_origin)) >=
      kMaxIdleConnectionsPerOrigin) {
    const auto oldest = std::find_if(idle_.begin(), idle_.end(), same_origin);
    dropped.push_back(std::move(oldest->handle));
    idle_.erase(oldest);
  } else if (idle_.size() >= kMaxIdleConnections) {
    dropped.push_back(std::move(idle_.front().handle));
    idle_.pop_front();
  }
  idle_.push_back({std::move(origin), std::move(handle), now});
}

}  // namespace pelk::api
