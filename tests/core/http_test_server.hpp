#pragma once
// Runs tests/support/http_test_server.py in a child process for a test, and
// scripts it: what each path replies, and which requests and connections the
// server saw. The server listens on 127.0.0.1 only.

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pelk/json/value.hpp"

namespace pelk::testing {

using Headers = std::vector<std::pair<std::string, std::string>>;

// One scripted reply; see the server's description of each field.
struct Reply {
  int status = 200;
  Headers headers;
  std::string body;
  std::optional<std::size_t> body_size;  // a JSON string of exactly this many bytes
  bool gzip = false;
  bool broken_gzip = false;              // announced as gzip, not compressed
  int redirects = 0;                     // a chain of this many 302s first
  std::optional<std::size_t> head_size;  // the head padded to this many bytes
  bool cut = false;                      // half the body, then the connection closes
  bool close = false;
  bool hang_up = false;                  // closed after the reply, unannounced
  int drop = 0;                          // this many requests get no reply at all
  double delay = 0;                      // seconds before the reply
  // Sent as they are in place of a head and body: raw, then repeat again and
  // again until repeat_bytes of it went out; then the connection closes.
  std::optional<std::string> raw;
  std::string repeat;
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

 private:
  json::Value command(const json::Value& command);

  Mode mode_;
  pid_t pid_ = -1;
  std::FILE* to_server_ = nullptr;
  std::FILE* from_server_ = nullptr;
  std::uint16_t port_ = 0;
};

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
