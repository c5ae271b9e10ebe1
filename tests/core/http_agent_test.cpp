// The HTTP client under APIClient, against the local test server: redirects,
// proxies, gzip, limits, connection reuse, TLS and use from several threads.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "http_test_server.hpp"
#include "pelk/api/client.hpp"
#include "pelk/json/writer.hpp"

namespace pelk::api {
namespace {

using testing::ProxyEnvironment;
using testing::Reply;
using testing::SharedServerTest;
using testing::TestServer;

class HttpAgentTest : public SharedServerTest<> {
 protected:
  std::shared_ptr<const APIClient> client() { return APIClient::create(server_.url()); }

  ProxyEnvironment no_proxy_;
  TestServer& server_ = server();
};

TEST_F(HttpAgentTest, FollowsTenRedirectsAndRefusesTheEleventh) {
  server_.script("/ten", {.body = R"({"ok": true})", .redirects = 10});
  server_.script("/eleven", {.body = R"({"ok": true})", .redirects = 11});
  const auto ten = client()->get("/ten");
  ASSERT_TRUE(ten.ok()) << ten.error().message();
  EXPECT_EQ(json::to_string(ten.value()), R"({"ok":true})");
  EXPECT_EQ(server_.requests().size(), 11u);

  const auto eleven = client()->get("/eleven");
  ASSERT_FALSE(eleven.ok());
  EXPECT_EQ(eleven.error().kind(), HttpError::Kind::ConnectionError);
  EXPECT_EQ(full_error_message(eleven.error()), "too many redirects: too many redirects");
}

TEST_F(HttpAgentTest, RedirectKeepsOrDropsThePostByStatus) {
  struct Case {
    int status;
    std::string_view method_after;
    bool body_after;
  };
  constexpr Case kCases[] = {{301, "GET", false}, {302, "GET", false}, {303, "GET", false},
                             {307, "POST", true},  {308, "POST", true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.status);
    server_.script("/next", {.body = "{}"});
    server_.script("/moved", {.status = c.status, .headers = {{"Location", "/next"}}});
    const auto before = server_.requests().size();
    ASSERT_TRUE(client()->call("/moved", json::Object{}).ok());
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), before + 2);
    EXPECT_EQ(requests.back().path, "/next");
    EXPECT_EQ(requests.back().method, c.method_after);
    EXPECT_EQ(requests.back().body.empty(), !c.body_after);
  }
}

TEST_F(HttpAgentTest, CredentialsAreNotCarriedAcrossARedirect) {
  server_.script("/moved", {.status = 302, .headers = {{"Location", "/next"}}});
  const std::string with_user = "http://user:secret@127.0.0.1:" + std::to_string(server_.port());
  ASSERT_TRUE(APIClient::create(with_user)->get("/moved").ok());
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].header("Authorization").has_value());
  EXPECT_EQ(requests[1].path, "/next");
  EXPECT_EQ(requests[1].header("Authorization"), std::nullopt);
}

TEST_F(HttpAgentTest, RedirectThatCannotBeFollowed) {
  server_.script("/elsewhere", {.status = 302, .headers = {{"Location", "ftp://127.0.0.1/file"}}});
  const auto r = client()->get("/elsewhere");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind(), HttpError::Kind::ConnectionError);
  EXPECT_EQ(r.error().message(), "redirect failed");

  // A redirect status without a Location is an ordinary reply.
  server_.script("/nowhere", {.status = 302, .body = R"({"moved": false})"});
  const auto plain = client()->get("/nowhere");
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(json::to_string(plain.value()), R"({"moved":false})");
}

TEST_F(HttpAgentTest, GzipBodiesAreDecoded) {
  server_.script("/zipped", {.body = R"({"compressed": [1, 2, 3]})", .gzip = true});
  const auto r = client()->get("/zipped");
  ASSERT_TRUE(r.ok()) << r.error().message();
  EXPECT_EQ(json::to_string(r.value()), R"({"compressed":[1,2,3]})");

  server_.script("/broken", {.body = R"({"not": "gzip"})", .broken_gzip = true});
  const auto broken = client()->get("/broken");
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().kind(), HttpError::Kind::JsonError);
  EXPECT_TRUE(broken.error().message().starts_with("json: gzip decompression failed: ")) << broken.error().message();
}

TEST_F(HttpAgentTest, BodyInAnEncodingTheClientCannotDecodeIsNotRead) {
  struct Case {
    std::string encoding;
    std::string_view text;
  };
  const Case kCases[] = {
      {"foo", "json: foo decompression failed: unknown encoding"},
      // The node's words are quoted under the redaction rule.
      {"5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3", "json: <redacted> decompression failed: unknown encoding"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.encoding);
    server_.script("/encoded", {.headers = {{"Content-Encoding", c.encoding}}, .body = "{}"});
    const auto r = client()->get("/encoded");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), HttpError::Kind::JsonError);
    EXPECT_EQ(r.error().message(), c.text);
  }
}

TEST_F(HttpAgentTest, BodyLimitIsTenMebibytes) {
  server_.script("/at-limit", {.body_size = 10485760});
  const auto at_limit = client()->get("/at-limit");
  ASSERT_TRUE(at_limit.ok()) << at_limit.error().message();
  EXPECT_EQ(at_limit.value().as_string()->size(), 10485758u);

  server_.script("/over-limit", {.status = 500, .body_size = 10485761});
  const auto over = client()->get("/over-limit");
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().kind(), HttpError::Kind::JsonError);
  EXPECT_EQ(full_error_message(over.error()),
            "json: the response body is larger than request limit: 10485760: "
            "json: the response body is larger than request limit: 10485760");
}

TEST_F(HttpAgentTest, BodyWithinTheLimitIsReadWhateverItsChunks) {
  // In chunks of one byte, the framing takes five times the body.
  for (const std::size_t chunk_size : {1, 5, 65536}) {
    SCOPED_TRACE(chunk_size);
    server_.script("/chunked", {.body_size = 10000000, .chunk_size = chunk_size});
    const auto r = client()->get("/chunked");
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ(r.value().as_string()->size(), 9999998u);
  }
}

TEST_F(HttpAgentTest, BodyOverTheLimitIsNotReadToItsEnd) {
  server_.script("/huge", {.body_size = 64u << 20});
  const auto r = client()->get("/huge");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind(), HttpError::Kind::JsonError);
  // The client hung up: the server could not send the rest.
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].complete, false);
}

TEST_F(HttpAgentTest, RepliesWithoutEndAreCutOff) {
  // What decodes to nothing, or to far less than it takes, is sent again and
  // again, far past what any honest reply within the limits takes on the wire.
  const std::string gzip_head("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
  const std::string empty_stored_block("\x00\x00\x00\xff\xff", 5);
  const std::string chunked_head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string_view wire_text =
      "json: protocol: the reply took more than 1048576 bytes on the wire beside 8 per byte of body";
  struct Case {
    std::string name;
    std::string raw;
    std::string repeat;
    std::string_view text;
    HttpError::Kind kind;
  };
  const Case kCases[] = {
      {"chunk extension", chunked_head + "2;x=", "e", wire_text, HttpError::Kind::JsonError},
      {"chunks of a byte with extensions", chunked_head, "1;name=value\r\na\r\n", wire_text,
       HttpError::Kind::JsonError},
      {"padded chunk sizes", chunked_head, "0000000000000001\r\na\r\n", wire_text, HttpError::Kind::JsonError},
      {"empty gzip blocks", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + gzip_head, empty_stored_block,
       wire_text, HttpError::Kind::JsonError},
      // Every head of a reply together, trailers included, takes 256 KiB at
      // most.
      {"interim heads", "", "HTTP/1.1 100 Continue\r\n\r\n", "response header is too big: 262148 > 262144",
       HttpError::Kind::ConnectionError},
      {"trailers", chunked_head + "2\r\n{}\r\n0\r\n", "X-T: 1\r\n", "json: response header is too big: 262151 > 262144",
       HttpError::Kind::JsonError},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    server_.script("/endless", {.raw = c.raw, .repeat = c.repeat, .repeat_bytes = std::size_t{256} << 20});
    const auto r = client()->get("/endless");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), c.kind);
    EXPECT_EQ(r.error().message(), c.text);
    EXPECT_EQ(server_.requests().back().complete, false);  // the client hung up
  }
}

TEST_F(HttpAgentTest, RepliesThatBreakHttp) {
  struct Case {
    std::string raw;
    std::string_view text;
    HttpError::Kind kind;
  };
  const Case kCases[] = {
      // No HTTP/1 status line.
      {"SSH-2.0-OpenSSH_9.2p1\r\n", "protocol: invalid status line", HttpError::Kind::ConnectionError},
      {"ICY 200 OK\r\nicy-name: x\r\n\r\n{}", "protocol: invalid status line", HttpError::Kind::ConnectionError},
      {"RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\n", "protocol: invalid status line", HttpError::Kind::ConnectionError},
      {R"({"head_block_num": 1})", "protocol: invalid status line", HttpError::Kind::ConnectionError},
      {"HTTP/1.1 2000 OK\r\nContent-Length: 2\r\n\r\n{}", "protocol: invalid status line",
       HttpError::Kind::ConnectionError},
      {"HTTP/1.1 099 OK\r\nContent-Length: 2\r\n\r\n{}", "protocol: invalid status line",
       HttpError::Kind::ConnectionError},
      // Header lines.
      {"HTTP/1.1 200 OK\r\n folded: x\r\nContent-Length: 2\r\n\r\n{}", "protocol: malformed header line",
       HttpError::Kind::ConnectionError},
      {"HTTP/1.1 200 OK\r\nno colon\r\nContent-Length: 2\r\n\r\n{}", "protocol: Header without colon",
       HttpError::Kind::ConnectionError},
      // The body's framing.
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n",
       "json: protocol: Illegal or missing hexadecimal sequence in chunked-encoding", HttpError::Kind::JsonError},
      // Heads that end before their blank line.
      {"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n", "io: connection closed before the reply head ended",
       HttpError::Kind::ConnectionError},
      {"HTTP/1.1 200 OK\r\nContent-Ty", "io: connection closed before the reply head ended",
       HttpError::Kind::ConnectionError},
      // libcurl keeps a status line it has not read whole to itself.
      {"HTTP/1.1 20", "io: Empty reply from server", HttpError::Kind::ConnectionError},
      {"HTTP/1.1 302 Found\r\nLocation: /v1/chain/get_info\r\n", "io: connection closed before the reply head ended",
       HttpError::Kind::ConnectionError},
      {"", "io: Empty reply from server", HttpError::Kind::ConnectionError},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.raw);
    server_.script("/broken", {.raw = c.raw});
    const auto before = server_.requests().size();
    const auto r = client()->get("/broken");
    ASSERT_FALSE(r.ok()) << json::to_string(r.value());
    EXPECT_EQ(r.error().kind(), c.kind);
    EXPECT_EQ(r.error().message(), c.text);
    EXPECT_EQ(server_.requests().size(), before + 1);  // no redirect followed
  }
}

TEST_F(HttpAgentTest, BodyCutOffIsAJsonError) {
  server_.script("/cut", {.body = R"({"a": "0123456789012345678901234567890123456789"})", .cut = true});
  const auto r = client()->get("/cut");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind(), HttpError::Kind::JsonError);
  EXPECT_TRUE(r.error().message().starts_with("json: io: ")) << r.error().message();
}

TEST_F(HttpAgentTest, HeadLimitIs64KiB) {
  server_.script("/at-limit", {.body = "{}", .head_size = 65536});
  EXPECT_TRUE(client()->get("/at-limit").ok());

  server_.script("/over-limit", {.body = "{}", .head_size = 65537});
  const auto r = client()->get("/over-limit");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind(), HttpError::Kind::ConnectionError);
  EXPECT_EQ(r.error().message(), "response header is too big: 65537 > 65536");

  // One line longer than libcurl takes at all (102,400 bytes), the status
  // line too: the head read so far and that much more.
  struct Case {
    std::string_view path;
    Reply reply;
    std::string_view text;
  };
  const Case kCases[] = {
      {"/long-line", {.body = "{}", .head_size = 120000}, "response header is too big: 102436 > 65536"},
      {"/long-status", {.raw = "HTTP/1.1 200 " + std::string(120000, 'a') + "\r\n\r\n"},
       "response header is too big: 102400 > 65536"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    server_.script(c.path, c.reply);
    const auto long_line = client()->get(c.path);
    ASSERT_FALSE(long_line.ok());
    EXPECT_EQ(long_line.error().kind(), HttpError::Kind::ConnectionError);
    EXPECT_FALSE(long_line.error().source()->marks_out_of_memory());
    EXPECT_EQ(long_line.error().message(), c.text);
  }
}

TEST_F(HttpAgentTest, TrailerLineTakesAtMost4095Bytes) {
  // libcurl's bound on one trailer line, its line end included.
  const auto with_trailer_line = [](std::size_t size) {
    return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\nX-T: " + std::string(size - 7, 'a') +
           "\r\n\r\n";
  };
  server_.script("/at-limit", {.raw = with_trailer_line(4095)});
  EXPECT_TRUE(client()->get("/at-limit").ok());
  for (const std::size_t size : {4096, 70000}) {
    SCOPED_TRACE(size);
    server_.script("/over-limit", {.raw = with_trailer_line(size)});
    const auto r = client()->get("/over-limit");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind(), HttpError::Kind::JsonError);
    EXPECT_FALSE(r.error().source()->marks_out_of_memory());
    EXPECT_EQ(r.error().message(), "json: response header is too big: 4096 > 4095");
  }
}

TEST_F(HttpAgentTest, ConnectionIsReusedAcrossCalls) {
  const auto c = client();
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(i % 2 == 0 ? c->get("/v1/chain/get_info").ok() : c->call("/v1/chain/push", json::Object{}).ok());
  }
  EXPECT_EQ(server_.requests().size(), 50u);
  EXPECT_EQ(server_.connections(), 1u);
}

TEST_F(HttpAgentTest, PoolKeepsThreeIdleConnectionsPerOrigin) {
  // No reply goes out before all five requests are in: the calls are at once.
  server_.script("/slow", {.body = "{}", .together = 5});
  const auto c = client();
  // Five calls at once need five connections; of those, three stay idle, so
  // the next five at once open two more.
  const auto burst = [&] {
    std::vector<std::thread> threads;
    for (int i = 0; i < 5; ++i) {
      threads.emplace_back([&] {
        const auto r = c->get("/slow");
        EXPECT_TRUE(r.ok()) << full_error_message(r.error());
      });
    }
    for (auto& thread : threads) thread.join();
  };
  burst();
  ASSERT_EQ(server_.connections(), 5u);
  burst();
  EXPECT_EQ(server_.connections(), 7u);
}

TEST_F(HttpAgentTest, FailedRequestLeavesTheClientUsable) {
  const auto c = client();
  server_.script("/closing", {.body = "{}", .close = true});
  server_.script("/cut", {.body = "{\"a\": 1}", .cut = true});
  EXPECT_TRUE(c->get("/closing").ok());
  EXPECT_FALSE(c->get("/cut").ok());
  EXPECT_TRUE(c->get("/v1/chain/get_info").ok());
  EXPECT_EQ(server_.connections(), 3u);
}

TEST_F(HttpAgentTest, OneClientServesSeveralThreadsAtOnce) {
  server_.script("/slow", {.body = R"({"slow": true})", .delay = 0.02});
  const auto c = client();
  constexpr int kThreads = 8;
  constexpr int kCalls = 20;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        const std::string path = "/t" + std::to_string(t) + "/" + std::to_string(i);
        const auto r = i % 5 == 0 ? c->get("/slow") : c->call(path, json::Object{});
        const std::string expected = i % 5 == 0 ? R"({"slow":true})" : R"({"method":"POST","path":")" + path + R"(","body":"{}"})";
        if (!r.ok() || json::to_string(r.value()) != expected) ++wrong[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
  EXPECT_EQ(server_.requests().size(), static_cast<std::size_t>(kThreads * kCalls));
}

TEST_F(HttpAgentTest, PostIsSentAtMostOnce) {
  const auto c = client();
  ASSERT_TRUE(c->call("/v1/chain/get_info", json::Object{}).ok());  // leaves its connection in the pool
  // The node reads the push whole and closes the connection without a reply.
  server_.script("/v1/chain/push_transaction", {.body = R"({"pushed": true})", .drop = 1});
  const auto r = c->call("/v1/chain/push_transaction", json::Object{});
  ASSERT_FALSE(r.ok()) << "sent again: " << json::to_string(r.value());
  EXPECT_EQ(r.error().kind(), HttpError::Kind::ConnectionError);
  EXPECT_EQ(r.error().message(), "io: Empty reply from server");
  auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].path, "/v1/chain/push_transaction");

  // The same on a connection of its own.
  server_.script("/v1/chain/push_transaction", {.body = R"({"pushed": true})", .drop = 1});
  const auto fresh = client()->call("/v1/chain/push_transaction", json::Object{});
  ASSERT_FALSE(fresh.ok());
  EXPECT_EQ(fresh.error().message(), "io: Empty reply from server");
  EXPECT_EQ(server_.requests().size(), 3u);
}

TEST_F(HttpAgentTest, PooledConnectionFoundClosedIsReplacedBeforeAnythingIsSent) {
  const auto c = client();
  server_.script("/first", {.body = "{}", .hang_up = true});
  ASSERT_TRUE(c->call("/first", json::Object{}).ok());
  ASSERT_EQ(server_.requests().size(), 1u);  // the node has closed the connection by now
  for (const auto& r : {c->call("/v1/chain/push_transaction", json::Object{}), c->get("/v1/chain/get_info")}) {
    EXPECT_TRUE(r.ok()) << r.error().message();
  }
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].connection, 2);
  EXPECT_EQ(requests[2].connection, 2);
}

TEST_F(HttpAgentTest, PooledConnectionWithBytesWaitingIsNotUsed) {
  // What a node wrote into an idle connection answers no later request: that
  // connection is closed, and the request goes out once, on a new one. The
  // first reply is longer than one read, so that the client reads no further
  // than its end.
  struct Case {
    std::string name;
    std::string unasked;
    bool hang_up;
  };
  const Case kCases[] = {
      {"408, then closed", "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Length: 0\r\n\r\n", true},
      {"a reply nobody asked for", "HTTP/1.1 200 OK\r\nContent-Length: 17\r\n\r\n{\"unasked\": true}", false},
  };
  for (const Case& c : kCases) {
    for (const HttpMethod method : {HttpMethod::Get, HttpMethod::Post}) {
      SCOPED_TRACE(c.name + (method == HttpMethod::Get ? ", then a GET" : ", then a POST"));
      server_.reset();
      server_.script("/first", {.body_size = 65536, .hang_up = c.hang_up, .unasked = c.unasked});
      const auto client = this->client();
      ASSERT_TRUE(client->get("/first").ok());
      ASSERT_EQ(server_.requests().size(), 1u);  // once the unasked bytes went out
      const auto r = method == HttpMethod::Get ? client->get("/next") : client->call("/next", json::Object{});
      ASSERT_TRUE(r.ok()) << full_error_message(r.error());
      EXPECT_EQ(json::to_string(r.value()), method == HttpMethod::Get
                                                ? R"({"method":"GET","path":"/next","body":""})"
                                                : R"({"method":"POST","path":"/next","body":"{}"})");
      const auto requests = server_.requests();
      ASSERT_EQ(requests.size(), 2u);
      EXPECT_EQ(requests[1].connection, 2);
    }
  }
}

TEST(HttpAgentTls, SelfSignedCertificateIsRefused) {
  const ProxyEnvironment no_proxy;
  TestServer server(TestServer::Mode::Https);
  const auto r = APIClient::create(server.url())->get("/v1/chain/get_info");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind(), HttpError::Kind::ConnectionError);
  EXPECT_TRUE(r.error().message().starts_with("OpenSSL: SSL certificate problem: ")) << r.error().message();
  EXPECT_TRUE(server.requests().empty());
}

// Which server a request reaches under the proxy settings of the environment.
class HttpAgentProxyTest : public SharedServerTest<3> {
 protected:
  enum class Route { Direct, ViaFirst, ViaSecond };

  Route route_of(const APIClient& client) {
    const auto before = std::make_tuple(target_.requests().size(), first_.requests().size(), second_.requests().size());
    const auto r = client.get("/v1/chain/get_info");
    EXPECT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ(target_.requests().size(), std::get<0>(before) + 1);  // forwarded or not, it arrives
    if (first_.requests().size() > std::get<1>(before)) return Route::ViaFirst;
    if (second_.requests().size() > std::get<2>(before)) return Route::ViaSecond;
    return Route::Direct;
  }

  ProxyEnvironment clean_;
  TestServer& target_ = server(0);
  TestServer& first_ = server(1);
  TestServer& second_ = server(2);
};

TEST_F(HttpAgentProxyTest, ProxyIsTakenFromTheEnvironmentInOrder) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> environment;
    Route route;
  };
  const std::string first = first_.url();
  const std::string second = "127.0.0.1:" + std::to_string(second_.port());  // no scheme: http
  const Case kCases[] = {
      {{}, Route::Direct},
      {{{"HTTP_PROXY", first}}, Route::ViaFirst},
      {{{"http_proxy", first}}, Route::ViaFirst},
      {{{"https_proxy", first}}, Route::ViaFirst},
      {{{"HTTP_PROXY", first}, {"ALL_PROXY", second}}, Route::ViaSecond},
      {{{"all_proxy", first}, {"HTTPS_PROXY", second}}, Route::ViaFirst},
      {{{"HTTPS_PROXY", first}, {"https_proxy", second}}, Route::ViaFirst},
      {{{"ALL_PROXY", "ftp://127.0.0.1:1"}, {"all_proxy", ""}, {"HTTP_PROXY", second}}, Route::ViaSecond},
      {{{"ALL_PROXY", "http://"}, {"http_proxy", first}}, Route::ViaFirst},
      {{{"HTTP_PROXY", first}, {"NO_PROXY", "127.0.0.1"}}, Route::Direct},
      {{{"HTTP_PROXY", first}, {"no_proxy", "*"}}, Route::Direct},
      {{{"HTTP_PROXY", first}, {"NO_PROXY", "example.com"}, {"no_proxy", "127.0.0.1"}}, Route::ViaFirst},
  };
  for (const Case& c : kCases) {
    std::string trace;
    for (const auto& [name, value] : c.environment) trace += name + "=" + value + " ";
    SCOPED_TRACE(trace);
    const ProxyEnvironment environment(c.environment);
    EXPECT_EQ(route_of(*APIClient::create(target_.url())), c.route);
  }
  const auto forwarded = first_.requests();
  ASSERT_FALSE(forwarded.empty());
  EXPECT_EQ(forwarded[0].target, target_.url() + "/v1/chain/get_info");
}

TEST_F(HttpAgentProxyTest, ProxyPasswordIsSentThoughNotShown) {
  const std::string proxy = "http://user:secret@127.0.0.1:" + std::to_string(first_.port());
  const ProxyEnvironment environment({{"HTTP_PROXY", proxy}});
  const auto client = APIClient::create(target_.url());
  EXPECT_NE(client->debug_string().find("Some(\"http://user:***@127.0.0.1:"), std::string::npos);
  EXPECT_EQ(route_of(*client), Route::ViaFirst);
  EXPECT_EQ(first_.requests().back().header("Proxy-Authorization"), "Basic dXNlcjpzZWNyZXQ=");  // user:secret
}

TEST_F(HttpAgentProxyTest, LaterChangesOfTheEnvironmentDoNotReachAClient) {
  const auto direct = APIClient::create(target_.url());
  ProxyEnvironment::set("HTTP_PROXY", first_.url());
  const auto proxied = APIClient::create(target_.url());
  ProxyEnvironment::set("ALL_PROXY", second_.url());
  ProxyEnvironment::set("NO_PROXY", "127.0.0.1");
  EXPECT_EQ(route_of(*direct), Route::Direct);
  EXPECT_EQ(route_of(*proxied), Route::ViaFirst);
  ProxyEnvironment::unset("HTTP_PROXY");
  ProxyEnvironment::unset("ALL_PROXY");
  ProxyEnvironment::unset("NO_PROXY");
  EXPECT_EQ(route_of(*proxied), Route::ViaFirst);
}

TEST_F(HttpAgentProxyTest, ProxyThatRefusesTheTunnel) {
  const ProxyEnvironment environment({{"HTTPS_PROXY", first_.url()}});
  const auto r = APIClient::create("https://127.0.0.1:" + std::to_string(target_.port()))->get("/v1/chain/get_info");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind(), HttpError::Kind::ConnectionError);
  EXPECT_TRUE(r.error().message().starts_with("CONNECT proxy failed: ")) << r.error().message();
  const auto requests = first_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "CONNECT");
}

}  // namespace
}  // namespace pelk::api
