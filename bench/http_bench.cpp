// 1,000 sequential GETs, and 1,000 pushes of a transaction (POSTs), on one
// APIClient against the same calls on one bare libcurl easy handle (the
// floor), side by side, against a minimal keep-alive server on 127.0.0.1. The
// counters give the time per 1,000 calls of each side and their ratio.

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
#include "pelk/json/value.hpp"
#include "pelk/json/writer.hpp"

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

  // The length of the first whole request in pending (its head and the body
  // its Content-Length announces), or 0 when it has not all come yet.
  static std::size_t whole_request(const std::string& pending) {
    const std::size_t head_end = pending.find("\r\n\r\n");
    if (head_end == std::string::npos) return 0;
    std::size_t body = 0;
    const std::size_t length = pending.find("Content-Length: ");
    if (length != std::string::npos && length < head_end) body = std::strtoul(pending.c_str() + length + 16, nullptr, 10);
    const std::size_t total = head_end + 4 + body;
    return pending.size() >= total ? total : 0;
  }

  static bool answer(Connection& connection) {
    char buffer[4096];
    const ssize_t n = read(connection.fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    connection.pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = whole_request(connection.pending)) != 0;) {
      connection.pending.erase(0, end);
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

// The bare side: one easy handle with libcurl's defaults, which keeps its
// connection, reading the reply into a string. Made after the client, which
// set libcurl up.
class BareCurl {
 public:
  explicit BareCurl(const std::string& url) : curl_(curl_easy_init()) {
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &body_);
  }
  ~BareCurl() {
    curl_easy_cleanup(curl_);
    curl_slist_free_all(headers_);
  }
  BareCurl(const BareCurl&) = delete;
  BareCurl& operator=(const BareCurl&) = delete;

  // Every request a POST of text as JSON.
  void post(const std::string& text) {
    headers_ = curl_slist_append(headers_, "Content-Type: application/json; charset=utf-8");
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, text.c_str());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(text.size()));
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
  }

  bool perform() {
    body_.clear();
    const bool ok = curl_easy_perform(curl_) == CURLE_OK;
    benchmark::DoNotOptimize(body_.data());
    return ok;
  }

 private:
  CURL* curl_;
  curl_slist* headers_ = nullptr;
  std::string body_;
};

void clear_proxy_environment() {
  for (const char* name : {"ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"}) {
    unsetenv(name);
  }
}

// A pushed transaction as a wallet sends it: one signature, a packed
// transfer.
pelk::json::Value push_params() {
  pelk::json::Object params;
  params.insert("signatures", pelk::json::Array{"SIG_K1_KfQ57wLFFnGDbuhD4kVyBUyc3zV7ZxZrXQG9vXfWGXYnhzTGJBx8QXBXCUhdCAVwXYPwKnbbH4BFx55gPrv9xjajp6Qn5u"});
  params.insert("compression", 0);
  params.insert("packed_context_free_data", "");
  params.insert("packed_trx",
                "8d7f4a65b4d1c2a1e3f40000000001a09863fa5c85a6cd000000572d3ccdcd01a09863fa5c85a6cd00000000a8ed323221"
                "a09863fa5c85a6cd0000000000ea3055102700000000000004454f53000000000000");
  return params;
}

// Runs the bare call and the client's call in turns, kCalls times per
// iteration, and reports the time per 1,000 calls of each and their ratio.
template <class Bare, class Client>
void compare(benchmark::State& state, const FixedReplyServer& server, Bare&& bare, Client&& client) {
  constexpr int kCalls = 1000;
  using Clock = std::chrono::steady_clock;
  Clock::duration client_time{};
  Clock::duration bare_time{};
  // The two sides take turns call by call, so that both meet the same state
  // of the machine: wake-up times between the threads vary a lot over time.
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      const auto start = Clock::now();
      if (!bare()) state.SkipWithError("bare request failed");
      const auto middle = Clock::now();
      if (!client()) state.SkipWithError("client request failed");
      bare_time += middle - start;
      client_time += Clock::now() - middle;
    }
  }
  const auto per_1000 = [&](Clock::duration total) {
    return std::chrono::duration<double, std::micro>(total).count() / static_cast<double>(state.iterations());
  };
  state.counters["bare_us"] = per_1000(bare_time);
  state.counters["client_us"] = per_1000(client_time);
  state.counters["ratio"] = per_1000(client_time) / per_1000(bare_time);
  // One connection for each side: both reused their connection throughout.
  state.counters["connections"] = server.accepted();
}

void BM_ApiClientGetAgainstBareCurl(benchmark::State& state) {
  clear_proxy_environment();
  FixedReplyServer server;
  const auto client = pelk::api::APIClient::create(server.url());
  BareCurl bare(server.url() + "/v1/chain/get_info");
  compare(
      state, server, [&] { return bare.perform(); },
      [&] {
        auto reply = client->get("/v1/chain/get_info");
        benchmark::DoNotOptimize(reply);
        return reply.ok();
      });
}
BENCHMARK(BM_ApiClientGetAgainstBareCurl)->Unit(benchmark::kMillisecond);

// The push: the client writes the params as JSON and posts them; the bare
// side posts the same text.
void BM_ApiClientPushAgainstBareCurl(benchmark::State& state) {
  clear_proxy_environment();
  FixedReplyServer server;
  const pelk::json::Value params = push_params();
  const std::string text = pelk::json::to_pretty_string(params);
  const auto client = pelk::api::APIClient::create(server.url());
  BareCurl bare(server.url() + "/v1/chain/push_transaction");
  bare.post(text);
  compare(
      state, server, [&] { return bare.perform(); },
      [&] {
        auto reply = client->call("/v1/chain/push_transaction", params);
        benchmark::DoNotOptimize(reply);
        return reply.ok();
      });
}
BENCHMARK(BM_ApiClientPushAgainstBareCurl)->Unit(benchmark::kMillisecond);

}  // namespace
