#pragma once
// Runs tests/support/http_test_server.py in a child process, and scripts it:
// what each path replies, and which requests and connections the server saw.
// The server listens on 127.0.0.1 only. The tests of a suite share their
// servers (SharedServerTest), so CTest runs each such suite in one process.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pelk/json/value.hpp"

namespace pelk::testing {

using Headers = std::vector<std::pair<std::string, std::string>>;

// One scripted reply; see the server's description of each field. Every
// member has an initializer, so that a designated initializer may leave any
// of them out.
struct Reply {
  int status = 200;
  Headers headers{};
  std::string body{};
  std::optional<std::size_t> body_size{};  // a JSON string of exactly this many bytes
  bool gzip = false;
  bool broken_gzip = false;                // announced as gzip, not compressed
  int redirects = 0;                       // a chain of this many 302s first
  std::optional<std::size_t> head_size{};  // the head padded to this many bytes
  std::optional<std::size_t> chunk_size{}; // the body chunked in pieces of this many bytes
  bool cut = false;                        // half the body, then the connection closes
  bool close = false;
  bool hang_up = false;                    // closed after the reply, unannounced
  std::string unasked{};                   // bytes written right after the reply
  int drop = 0;                            // this many requests get no reply at all
  double delay = 0;                        // seconds before the reply
  int together = 0;                        // requests wait for each other in groups of this many
  // Sent as they are in place of a head and body: raw, then repeat again and
  // again until repeat_bytes of it went out; then the connection closes.
  std::optional<std::string> raw{};
  std::string repeat{};
  std::size_t repeat_bytes = 0;
};

struct RecordedRequest {
  std::string method;
  std::string target;  // as in the request line
  std::string path;
  Headers headers;
  std::string body;
  int connection = 0;  // one number per accepted connection
  // Whether the whole reply was sent; false when the client hung up first.
  std::optional<bool> complete;

  // The value of the first header of that name (any case), if any.
  std::optional<std::string> header(std::string_view name) const;
};

// A server that does not answer a command within 30 seconds fails the test
// with the command's name and is stopped; later commands fail at once.
class TestServer {
 public:
  enum class Mode { Http, Https };

  explicit TestServer(Mode mode = Mode::Http);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:{port}" (or https).
  std::string url() const;

  void script(std::string_view path, const Reply& reply);
  std::vector<RecordedRequest> requests();
  // The number of distinct connections that carried the requests.
  std::size_t connections();
  // Back to the state of a server just started: no scripts, an empty log,
  // connections numbered from 1.
  void reset();

 private:
  // The server's answer, or nothing (a failure of the test) when it gave
  // none or an error.
  std::optional<json::Value> command(std::string_view name, json::Object arguments = {});
  // The next line from the server; what names it in the failure when none
  // comes.
  std::optional<std::string> read_line(std::string_view what);
  void fail(std::string text);

  Mode mode_;
  pid_t pid_ = -1;
  int control_ = -1;     // the server's standard input and output
  std::string pending_;  // what was read past the last answer
  std::optional<std::string> failure_;
  std::uint16_t port_ = 0;
};

// The base of a fixture whose tests share kCount plain HTTP servers: they
// start before the suite's first test and stop after its last, and each test
// finds them reset.
template <std::size_t kCount = 1>
class SharedServerTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    for (auto& server : servers_) server = std::make_unique<TestServer>();
  }
  static void TearDownTestSuite() {
    for (auto& server : servers_) server.reset();
  }

 protected:
  SharedServerTest() {
    for (auto& server : servers_) server->reset();
  }
  static TestServer& server(std::size_t index = 0) { return *servers_[index]; }

 private:
  inline static std::array<std::unique_ptr<TestServer>, kCount> servers_;
};

// A port of 127.0.0.1 that was just free and has no listener now.
std::uint16_t unused_port();

// Clears the proxy variables of the environment for the lifetime of the
// object and sets the given ones; everything is put back afterwards.
class ProxyEnvironment {
 public:
  explicit ProxyEnvironment(std::vector<std::pair<std::string, std::string>> set = {});
  ~ProxyEnvironment();
  ProxyEnvironment(const ProxyEnvironment&) = delete;
  ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;

  static void set(const std::string& name, const std::string& value);
  static void unset(const std::string& name);

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace pelk::testing
