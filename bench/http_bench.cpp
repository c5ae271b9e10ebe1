// 1,000 sequential GETs on one APIClient against the same calls on one bare
// libcurl easy handle (the floor), side by side, against a minimal keep-alive
// server on 127.0.0.1. The counters give the time per 1,000 calls of each
// side and their ratio.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pelk/api/client.hpp"

namespace {

constexpr std::string_view kBody =
    R"({"server_version":"d133c641","chain_id":"aca376f206b8fc25a6ed44dbdc66547c36c6c33e3a119ffbeaef943642f0e906",)"
    R"("head_block_num":409032517,"last_irreversible_block_num":409032190,"head_block_producer":"eosnationftw"})";

const std::string& reply() {
  static const std::string text = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                  std::to_string(kBody.size()) + "\r\n\r\n" + std::string(kBody);
  return text;
}

// Answers every request of every connection with the same reply, all from
// one thread, so that both sides of the benchmark wait on the same thread.
class FixedReplyServer {
 public:
  FixedReplyServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener_, 16) != 0) std::abort();
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (pipe(stop_) != 0) std::abort();
    thread_ = std::thread([this] { serve(); });
  }

  ~FixedReplyServer() {
    close(stop_[1]);
    thread_.join();
    close(stop_[0]);
    close(listener_);
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int accepted() const { return accepted_.load(); }

 private:
  struct Connection {
    int fd;
    std::string pending;
  };

  void serve() {
    std::vector<Connection> connections;
    for (;;) {
      std::vector<pollfd> watched = {{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
      for (const Connection& c : connections) watched.push_back({c.fd, POLLIN, 0});
      poll(watched.data(), watched.size(), -1);
      if (watched[0].revents != 0) break;
      if (watched[1].revents != 0) accept_one(connections);
      for (std::size_t i = 2; i < watched.size(); ++i) {
        if (watched[i].revents != 0 && !answer(connections[i - 2])) {
          close(connections[i - 2].fd);
          connections[i - 2].fd = -1;
        }
      }
      std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });
    }
    for (const Connection& c : connections) close(c.fd);
  }

  void accept_one(std::vector<Connection>& connections) {
    const int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ++accepted_;
    connections.push_back({fd, {}});
  }

  // Requests are GETs without a body: each ends with an empty line.
  static bool answer(Connection& connection) {
    char buffer[4096];
    const ssize_t n = read(connection.fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    connection.pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = connection.pending.find("\r\n\r\n")) != std::string::npos;) {
      connection.pending.erase(0, end + 4);
      if (write(connection.fd, reply().data(), reply().size()) != static_cast<ssize_t>(reply().size())) return false;
    }
    return true;
  }

  int listener_ = -1;
  int stop_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  std::atomic<int> accepted_{0};
  std::thread thread_;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

void BM_ApiClientGetAgainstBareCurl(benchmark::State& state) {
  constexpr int kCalls = 1000;
  for (const char* name : {"ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"}) {
    unsetenv(name);
  }
  FixedReplyServer server;
  const std::string url = server.url() + "/v1/chain/get_info";

  const auto client = pelk::api::APIClient::create(server.url());
  CURL* bare = curl_easy_init();  // after the client made, which set libcurl up
  std::string body;
  curl_easy_setopt(bare, CURLOPT_URL, url.c_str());
  curl_easy_setopt(bare, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(bare, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(bare, CURLOPT_WRITEDATA, &body);

  using Clock = std::chrono::steady_clock;
  Clock::duration client_time{};
  Clock::duration bare_time{};
  // The two sides take turns call by call, so that both meet the same state
  // of the machine: wake-up times between the threads vary a lot over time.
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      const auto start = Clock::now();
      body.clear();
      if (curl_easy_perform(bare) != CURLE_OK) state.SkipWithError("bare request failed");
      benchmark::DoNotOptimize(body.data());
      const auto middle = Clock::now();
      auto reply = client->get("/v1/chain/get_info");
      if (!reply.ok()) state.SkipWithError("client request failed");
      benchmark::DoNotOptimize(reply);
      bare_time += middle - start;
      client_time += Clock::now() - middle;
    }
  }
  curl_easy_cleanup(bare);

  const auto per_1000 = [&](Clock::duration total) {
    return std::chrono::duration<double, std::micro>(total).count() / static_cast<double>(state.iterations());
  };
  state.counters["bare_us"] = per_1000(bare_time);
  state.counters["client_us"] = per_1000(client_time);
  state.counters["ratio"] = per_1000(client_time) / per_1000(bare_time);
  // One connection for each side: the client reused its connection throughout.
  state.counters["connections"] = server.accepted();
}
BENCHMARK(BM_ApiClientGetAgainstBareCurl)->Unit(benchmark::kMillisecond);

}  // namespace
