/*
 * Drives a Python HTTP test server run as a child process. One socket pair serves as the child's
 * standard input and output. Each command goes out as one JSON object line with a "cmd" member,
 * and each answer comes back as one JSON line. Bytes read past an answer wait in pending_ for the
 * next read. The constructor reads the port line before any command can run. After any fail() the
 * child is killed, and failure_ makes every later command fail at once without sending.
 */
#include "http_test_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "pelk/json/reader.hpp"
#include "pelk/json/writer.hpp"

// Passed to posix_spawn, so the child starts with the environment as it stands at that moment,
// including any proxy variables a ProxyEnvironment has set or cleared.
extern char** environ;

namespace pelk::testing {
namespace {

// Each spelling, upper and lower case, is saved, cleared and restored on its own by
// ProxyEnvironment.
constexpr const char* kProxyVariables[] = {"ALL_PROXY",  "all_proxy",  "HTTPS_PROXY", "https_proxy",
                                           "HTTP_PROXY", "http_proxy", "NO_PROXY",    "no_proxy"};

// Longer than the server waits for anything itself (20 s), so that it
// reports its own time-outs first.
constexpr std::chrono::seconds kAnswerTimeout{30};

// An array of [name, value] pairs rather than an object, so order and repeated names survive:
// {{"A","1"},{"A","2"}} becomes [["A","1"],["A","2"]].
json::Value headers_value(const Headers& headers) {
  json::Array list;
  for (const auto& [name, value] : headers) list.push_back(json::Array{name, value});
  return list;
}

// The server reads each character of the text as one byte.
std::string latin1_text(std::string_view bytes) {
  // Each byte at or above 0x80 becomes the two-byte UTF-8 form of the code point with that value,
  // so the JSON stays valid UTF-8 and each character maps back to one byte. For example, 0xE9
  // gives 0xC0|(0xE9>>6) = 0xC3 and 0x80|(0xE9&0x3F) = 0xA9.
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else {
      text += static_cast<char>(0xc0 | (byte >> 6));
      text += static_cast<char>(0x80 | (byte & 0x3f));
    }
  }
  return text;
}

// Optional sizes go out only when set, and together only when positive. Both gzip flags write the
// same key, so broken_gzip, inserted second, wins with "broken". The repeat fields are sent only
// alongside raw.
json::Value reply_value(const Reply& reply) {
  json::Object object;
  object.insert("status", reply.status);
  object.insert("headers", headers_value(reply.headers));
  object.insert("body", reply.body);
  if (reply.body_size) object.insert("body_size", static_cast<std::uint64_t>(*reply.body_size));
  if (reply.gzip) object.insert("gzip", true);
  if (reply.broken_gzip) object.insert("gzip", "broken");
  object.insert("redirects", reply.redirects);
  if (reply.head_size) object.insert("head_size", static_cast<std::uint64_t>(*reply.head_size));
  if (reply.chunk_size) object.insert("chunk_size", static_cast<std::uint64_t>(*reply.chunk_size));
  object.insert("cut", reply.cut);
  object.insert("close", reply.close);
  object.insert("hang_up", reply.hang_up);
  object.insert("unasked", latin1_text(reply.unasked));
  object.insert("drop", reply.drop);
  object.insert("delay", reply.delay);
  if (reply.together > 0) object.insert("together", reply.together);
  if (reply.raw) {
    object.insert("raw", latin1_text(*reply.raw));
    object.insert("repeat", latin1_text(reply.repeat));
    object.insert("repeat_bytes", static_cast<std::uint64_t>(reply.repeat_bytes));
  }
  return object;
}

// The key must be present and hold a string; this helper does no check of its own.
std::string text_member(const json::Value& value, std::string_view key) {
  return std::string(*value.as_object()->find(key)->as_string());
}

// "complete" is optional and stays empty when the server leaves it out. The headers arrive in the
// pair form that headers_value writes.
RecordedRequest recorded_request(const json::Value& value) {
  RecordedRequest request;
  request.method = text_member(value, "method");
  request.target = text_member(value, "target");
  request.path = text_member(value, "path");
  request.body = text_member(value, "body");
  request.connection = static_cast<int>(*value.as_object()->find("connection")->as_number()->as_i64());
  if (const json::Value* complete = value.as_object()->find("complete")) request.complete = *complete->as_bool();
  for (const json::Value& header : *value.as_object()->find("headers")->as_array()) {
    const json::Array& pair = *header.as_array();
    request.headers.emplace_back(*pair[0].as_string(), *pair[1].as_string());
  }
  return request;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // The sizes are compared first, so strncasecmp only runs over views of equal length and stops at
  // their end.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

// Headers are searched in the order they were recorded, so the first of several with one name
// wins.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equal_ignoring_case(key, name)) return value;
  }
  return std::nullopt;
}

TestServer::TestServer(Mode mode) : mode_(mode) {
  // A socket rather than pipes: a write to a server that died fails with
  // EPIPE instead of killing the test with SIGPIPE.
  int ends[2];
  // SOCK_CLOEXEC keeps both ends out of other children. The dup2 copies made for this child lose
  // that flag, so the child still gets ends[1] as its standard input and output.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    fail(std::string("cannot make the test server's control socket: ") + std::strerror(errno));
    return;
  }
  control_ = ends[0];
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  std::vector<const char*> argv = {PELK_TEST_PYTHON, PELK_TEST_HTTP_SERVER};
  if (mode == Mode::Https) argv.push_back("--tls");
  argv.push_back(nullptr);
  const int spawned = posix_spawn(&pid_, PELK_TEST_PYTHON, &actions, nullptr, const_cast<char* const*>(argv.data()),
                                  environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's copy closed, the child holds the only other end. When it exits, read_line
  // sees end of file.
  close(ends[1]);
  if (spawned != 0) {
    pid_ = -1;
    fail(std::string("cannot start the test server: ") + std::strerror(spawned));
    return;
  }
  // The server's first line is its port in decimal. atoi gives 0 for text that is no number, and 0
  // counts as failure.
  const std::optional<std::string> line = read_line("its port");
  if (!line) return;
  port_ = static_cast<std::uint16_t>(std::atoi(line->c_str()));
  if (port_ == 0) fail("the test server did not report its port: " + *line);
}

TestServer::~TestServer() {
  // waitpid runs only while a child is still owned. After fail(), pid_ is -1 and the child has
  // already been reaped.
  if (control_ >= 0) close(control_);  // the server stops when its input ends
  if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

std::string TestServer::url() const {
  return std::string(mode_ == Mode::Https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

void TestServer::fail(std::string text) {
  // failure_ stays set for the object's lifetime. command checks it first and refuses to send.
  ADD_FAILURE() << text;
  failure_ = std::move(text);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

std::optional<std::string> TestServer::read_line(std::string_view what) {
  using Clock = std::chrono::steady_clock;
  // One deadline covers the whole line, not each read, so a server that trickles bytes still times
  // out after kAnswerTimeout.
  const auto deadline = Clock::now() + kAnswerTimeout;
  std::size_t end;
  while ((end = pending_.find('\n')) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd ready = {.fd = control_, .events = POLLIN, .revents = 0};
    // A negative remaining time is clamped to 0, so poll returns at once and the timeout is
    // reported; a negative timeout would make poll wait forever.
    const int polled = poll(&ready, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    // Retrying keeps the same deadline, so interruptions do not stretch the wait.
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) {
      fail("the test server did not send " + std::string(what) + " within " + std::to_string(kAnswerTimeout.count()) +
           " s");
      return std::nullopt;
    }
    char piece[65536];
    // When poll itself failed, got is -1 and errno still holds poll's error for the message below.
    const ssize_t got = polled > 0 ? read(control_, piece, sizeof piece) : -1;
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      fail(got == 0 ? "the test server ended before it sent " + std::string(what)
                    : "cannot read " + std::string(what) + " from the test server: " + std::strerror(errno));
      return std::nullopt;
    }
    pending_.append(piece, static_cast<std::size_t>(got));
  }
  // The newline is dropped. Any bytes after it stay in pending_ for the next call.
  std::string line = pending_.substr(0, end);
  pending_.erase(0, end + 1);
  return line;
}

std::optional<json::Value> TestServer::command(std::string_view name, json::Object arguments) {
  const std::string quoted_name = "\"" + std::string(name) + "\"";
  if (failure_) {
    ADD_FAILURE() << "the test server is gone (" << *failure_ << "), so " << quoted_name << " cannot be sent";
    return std::nullopt;
  }
  // Any "cmd" member the caller passed is left as insert leaves it; arguments is sent as one
  // compact line with a newline.
  arguments.insert("cmd", name);
  const std::string line = json::to_string(json::Value(std::move(arguments))) + "\n";
  for (std::size_t sent = 0; sent < line.size();) {
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error rather than a signal. The
    // loop resends the rest after a partial write.
    const ssize_t written = send(control_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      fail("cannot send " + quoted_name + " to the test server: " + std::strerror(errno));
      return std::nullopt;
    }
    sent += static_cast<std::size_t>(written);
  }
  const std::optional<std::string> answer_line = read_line("the answer to " + quoted_name);
  if (!answer_line) return std::nullopt;
  auto answer = json::parse(*answer_line);
  if (!answer.ok() || answer->as_object() == nullptr) {
    fail("the test server answered " + quoted_name + " with no JSON object: " + *answer_line);
    return std::nullopt;
  }
  // An "error" answer fails the test but does not call fail(), so the server keeps running and
  // later commands still go out.
  if (const json::Value* error = answer->as_object()->find("error")) {
    ADD_FAILURE() << "the test server answered " << quoted_name << ": " << json::to_string(*error);
    return std::nullopt;
  }
  return std::move(answer).value();
}

void TestServer::script(std::string_view path, const Reply& reply) {
  json::Object arguments;
  arguments.insert("path", path);
  arguments.insert("reply", reply_value(reply));
  // The answer is dropped; a failed command has already been reported.
  command("script", std::move(arguments));
}

std::vector<RecordedRequest> TestServer::requests() {
  std::vector<RecordedRequest> requests;
  // When the command fails, an empty list is returned.
  if (const auto log = command("log")) {
    for (const json::Value& request : *log->as_object()->find("requests")->as_array()) {
      requests.push_back(recorded_request(request));
    }
  }
  return requests;
}

std::size_t TestServer::connections() {
  const auto log = command("log");
  // A failed command yields 0.
  return log ? *log->as_object()->find("connections")->as_number()->as_u64() : 0;
}

void TestServer::reset() { command("reset"); }

std::uint16_t unused_port() {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // A zeroed address has port 0, so bind lets the system choose a free port; getsockname reads
  // that choice back into address.
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  const bool bound = listener >= 0 && bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  if (!bound) ADD_FAILURE() << "cannot find an unused port: " << std::strerror(errno);
  if (listener >= 0) close(listener);  // bound, never listening: connections to it are refused
  return bound ? ntohs(address.sin_port) : 0;
}

ProxyEnvironment::ProxyEnvironment(std::vector<std::pair<std::string, std::string>> set_now) {
  // Every listed variable is saved and cleared before set_now is applied. A name in set_now
  // outside kProxyVariables is not saved, so it stays set after destruction.
  for (const char* name : kProxyVariables) {
    const char* value = std::getenv(name);
    saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    unset(name);
  }
  for (const auto& [name, value] : set_now) set(name, value);
}

ProxyEnvironment::~ProxyEnvironment() {
  // Each saved variable returns to its old value, or is unset if it was absent.
  for (const auto& [name, value] : saved_) {
    if (value) {
      set(name, *value);
    } else {
      unset(name);
    }
  }
}

// The overwrite flag 1 replaces any existing value.
void ProxyEnvironment::set(const std::string& name, const std::string& value) { setenv(name.c_str(), value.c_str(), 1); }
void ProxyEnvironment::unset(const std::string& name) { unsetenv(name.c_str()); }

}  // namespace pelk::testing
