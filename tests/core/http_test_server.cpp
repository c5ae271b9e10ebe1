#include "http_test_server.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "pelk/json/reader.hpp"
#include "pelk/json/writer.hpp"

extern char** environ;

namespace pelk::testing {
namespace {

constexpr const char* kProxyVariables[] = {"ALL_PROXY",  "all_proxy",  "HTTPS_PROXY", "https_proxy",
                                           "HTTP_PROXY", "http_proxy", "NO_PROXY",    "no_proxy"};

std::string read_line(std::FILE* from) {
  char* line = nullptr;
  std::size_t capacity = 0;
  const ssize_t length = getline(&line, &capacity, from);
  std::string text = length > 0 ? std::string(line, static_cast<std::size_t>(length)) : std::string();
  std::free(line);
  return text;
}

json::Value headers_value(const Headers& headers) {
  json::Array list;
  for (const auto& [name, value] : headers) list.push_back(json::Array{name, value});
  return list;
}

// The server reads each character of the text as one byte.
std::string latin1_text(std::string_view bytes) {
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
  object.insert("cut", reply.cut);
  object.insert("close", reply.close);
  object.insert("hang_up", reply.hang_up);
  object.insert("drop", reply.drop);
  object.insert("delay", reply.delay);
  if (reply.raw) {
    object.insert("raw", latin1_text(*reply.raw));
    object.insert("repeat", latin1_text(reply.repeat));
    object.insert("repeat_bytes", static_cast<std::uint64_t>(reply.repeat_bytes));
  }
  return object;
}

std::string text_member(const json::Value& value, std::string_view key) {
  return std::string(*value.as_object()->find(key)->as_string());
}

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
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equal_ignoring_case(key, name)) return value;
  }
  return std::nullopt;
}

TestServer::TestServer(Mode mode) : mode_(mode) {
  int to_child[2];
  int from_child[2];
  if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
  std::vector<const char*> argv = {PELK_TEST_PYTHON, PELK_TEST_HTTP_SERVER};
  if (mode == Mode::Https) argv.push_back("--tls");
  argv.push_back(nullptr);
  const int spawned = posix_spawn(&pid_, PELK_TEST_PYTHON, &actions, nullptr, const_cast<char* const*>(argv.data()),
                                  environ);
  posix_spawn_file_actions_destroy(&actions);
  close(to_child[0]);
  close(from_child[1]);
  to_server_ = fdopen(to_child[1], "w");
  from_server_ = fdopen(from_child[0], "r");
  if (spawned != 0) {
    pid_ = -1;
    ADD_FAILURE() << "cannot start the test server: " << std::strerror(spawned);
    return;
  }
  port_ = static_cast<std::uint16_t>(std::atoi(read_line(from_server_).c_str()));
  if (port_ == 0) ADD_FAILURE() << "the test server did not report its port";
}

TestServer::~TestServer() {
  std::fclose(to_server_);  // the server stops when its input ends
  std::fclose(from_server_);
  if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

std::string TestServer::url() const {
  return std::string(mode_ == Mode::Https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

json::Value TestServer::command(const json::Value& command) {
  const std::string line = json::to_string(command) + "\n";
  std::fputs(line.c_str(), to_server_);
  std::fflush(to_server_);
  auto answer = json::parse(read_line(from_server_));
  if (!answer.ok()) {
    ADD_FAILURE() << "the test server gave no answer";
    return {};
  }
  return std::move(answer).value();
}

void TestServer::script(std::string_view path, const Reply& reply) {
  json::Object object;
  object.insert("cmd", "script");
  object.insert("path", path);
  object.insert("reply", reply_value(reply));
  command(object);
}

std::vector<RecordedRequest> TestServer::requests() {
  json::Object object;
  object.insert("cmd", "log");
  const json::Value log = command(object);
  std::vector<RecordedRequest> requests;
  for (const json::Value& request : *log.as_object()->find("requests")->as_array()) {
    requests.push_back(recorded_request(request));
  }
  return requests;
}

std::size_t TestServer::connections() {
  json::Object object;
  object.insert("cmd", "log");
  const json::Value log = command(object);
  return *log.as_object()->find("connections")->as_number()->as_u64();
}

ProxyEnvironment::ProxyEnvironment(std::vector<std::pair<std::string, std::string>> set_now) {
  for (const char* name : kProxyVariables) {
    const char* value = std::getenv(name);
    saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    unset(name);
  }
  for (const auto& [name, value] : set_now) set(name, value);
}

ProxyEnvironment::~ProxyEnvironment() {
  for (const auto& [name, value] : saved_) {
    if (value) {
      set(name, *value);
    } else {
      unset(name);
    }
  }
}

void ProxyEnvironment::set(const std::string& name, const std::string& value) { setenv(name.c_str(), value.c_str(), 1); }
void ProxyEnvironment::unset(const std::string& name) { unsetenv(name.c_str()); }

}  // namespace pelk::testing
