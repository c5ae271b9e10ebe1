#include <gtest/gtest.h>

#include "http_test_server.hpp"
#include "pelk/api/client.hpp"
#include "pelk/json/reader.hpp"
#include "pelk/json/writer.hpp"

namespace pelk::api {
namespace {

using testing::ProxyEnvironment;
using testing::Reply;
using testing::SharedServerTest;
using testing::TestServer;

json::Value parsed(std::string_view text) { return json::parse(text).value(); }

class APIClientTest : public SharedServerTest<> {
 protected:
  ProxyEnvironment no_proxy_;
  TestServer& server_ = server();
};

TEST(APIClient, EndpointLosesEveryTrailingSlashAndNothingElse) {
  const ProxyEnvironment no_proxy;
  struct Case {
    std::string_view given;
    std::string_view kept;
  };
  constexpr Case kCases[] = {
      {"http://127.0.0.1:8888///", "http://127.0.0.1:8888"},
      {"http://127.0.0.1:8888/v1/", "http://127.0.0.1:8888/v1"},
      {"http://h/\xc3\xa9/", "http://h/\xc3\xa9"},
      {"", ""},
      {"///", ""},
      {"not a url", "not a url"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(APIClient::create(c.given)->endpoint(), c.kept);
  }
}

TEST_F(APIClientTest, PathIsAppendedToTheEndpointAsItIs) {
  EXPECT_TRUE(APIClient::create(server_.url() + "///")->get("/v1/chain/get_info").ok());
  EXPECT_TRUE(APIClient::create(server_.url() + "/node/")->get("/v1/chain/get_info").ok());
  ASSERT_EQ(server_.requests().size(), 2u);
  EXPECT_EQ(server_.requests()[0].target, "/v1/chain/get_info");
  EXPECT_EQ(server_.requests()[1].target, "/node/v1/chain/get_info");

  // Without its "/" the path runs into the port.
  const auto r = APIClient::create(server_.url())->get("v1/chain/get_info");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind(), HttpError::Kind::ConnectionError);
  EXPECT_EQ(r.error().message(), "bad uri: Port number was not a decimal number between 0 and 65535");
}

TEST_F(APIClientTest, UrlThatCannotBeSentAsItStandsIsRefusedBeforeAnythingIsSent) {
  struct Case {
    std::string endpoint;
    std::string path;
    std::string_view text;
  };
  const std::string url = server_.url();
  const Case kCases[] = {
      {url, std::string("/v1/chain/get_info\0x", 20), "bad uri: control character in the URL"},
      {url + std::string("\0/x", 3), "/v1/chain/get_info", "bad uri: control character in the URL"},
      {url, "/v1/chain/get_info\r\nX-Injected: 1", "bad uri: control character in the URL"},
      {url, "/v1/chain/get_info\t", "bad uri: control character in the URL"},
      {url, "/v1/chain/\x7f", "bad uri: control character in the URL"},
      {url, "/v1/chain/get info", "bad uri: Bad path"},
      {"ftp://127.0.0.1:" + std::to_string(server_.port()), "/x", "bad uri: unsupported scheme"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.endpoint + c.path);
    const auto client = APIClient::create(c.endpoint);
    for (const auto& r : {client->get(c.path), client->call(c.path, json::Object())}) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().kind(), HttpError::Kind::ConnectionError);
      EXPECT_EQ(r.error().message(), c.text);
    }
  }
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(APIClientTest, UrlTooLongForTheClientIsRefusedAndSentNowhereElse) {
  const auto client = APIClient::create(server_.url());
  ASSERT_TRUE(client->get("/v1/chain/get_info").ok());
  // The pooled connection's last URL must not stand in for one the client
  // takes no more.
  const auto r = client->call("/v1/chain/push_transaction?" + std::string(8'000'000, 'a'), json::Object());
  ASSERT_FALSE(r.ok()) << json::to_string(r.value());
  EXPECT_EQ(r.error().kind(), HttpError::Kind::ConnectionError);
  EXPECT_EQ(r.error().message(), "bad uri: URL too long");
  EXPECT_EQ(server_.requests().size(), 1u);
  EXPECT_TRUE(client->get("/v1/chain/get_info").ok());
}

TEST_F(APIClientTest, StatusRuleJudgesTheParsedBody) {
  struct Case {
    int status;
    std::string body;
    std::string_view outcome;  // the value's JSON, or the error's full message
    HttpError::Kind kind;
  };
  const Case kCases[] = {
      {200, R"({"head_block_num": 5})", R"({"head_block_num":5})", {}},
      {399, "[1]", "[1]", {}},
      {600, R"({"error": "x"})", R"({"error":"x"})", {}},
      {500, R"({"code": 500, "error": {"code": 3050003, "name": "eosio_assert_message_exception"}})",
       R"(http status: 500 - error: {"code":3050003,"name":"eosio_assert_message_exception"})", HttpError::Kind::HttpError},
      {404, R"({"message": "Not Found"})", "http status: 404 - error: null", HttpError::Kind::HttpError},
      {400, R"({"error": "bad"})", R"(http status: 400 - error: "bad")", HttpError::Kind::HttpError},
      {599, "[]", "http status: 599 - error: null", HttpError::Kind::HttpError},
      {502, "<html><body>Bad Gateway</body></html>",
       "json: expected value at line 1 column 1: json: expected value at line 1 column 1", HttpError::Kind::JsonError},
      {200, "", "json: EOF while parsing a value at line 1 column 0: json: EOF while parsing a value at line 1 column 0",
       HttpError::Kind::JsonError},
      {200, R"({"a": 1} x)", "json: trailing characters at line 1 column 10: json: trailing characters at line 1 column 10",
       HttpError::Kind::JsonError},
  };
  const auto client = APIClient::create(server_.url());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.body);
    server_.script("/v1/x", {.status = c.status, .body = c.body});
    for (const auto& r : {client->get("/v1/x"), client->call("/v1/x", json::Object())}) {
      if (r.ok()) {
        EXPECT_EQ(json::to_string(r.value()), c.outcome);
      } else {
        EXPECT_EQ(r.error().kind(), c.kind);
        EXPECT_EQ(full_error_message(r.error()), c.outcome);
      }
    }
  }
}

TEST_F(APIClientTest, ErrorStatusQuotesNoPrivateKeyOfTheNode) {
  server_.script("/v1/x", {.status = 500,
                           .body = R"({"error": {"what": "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3", "code": 3}})"});
  const auto r = APIClient::create(server_.url())->get("/v1/x");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message(), R"(http status: 500 - error: {"what":"<redacted>","code":3})");
}

TEST_F(APIClientTest, CallUncheckedReturnsTheBodyOfAnErrorStatus) {
  server_.script("/v1/chain/push_transaction", {.status = 500, .body = R"({"error": {"code": 1}})"});
  const auto client = APIClient::create(server_.url());
  const auto r = client->call_unchecked("/v1/chain/push_transaction", json::Object());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(json::to_string(r.value()), R"({"error":{"code":1}})");

  // The body is still read as JSON.
  server_.script("/v1/chain/push_transaction", {.status = 500, .body = "oops"});
  const auto bad = client->call_unchecked("/v1/chain/push_transaction", json::Object());
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().kind(), HttpError::Kind::JsonError);
}

TEST_F(APIClientTest, CallPostsPrettyJsonWithItsHeaders) {
  const json::Value params = parsed(R"({"account_name": "eosio", "list": [1, 2], "empty": {}})");
  const auto client = APIClient::create(server_.url());
  const auto r = client->call("/v1/chain/get_account", params);
  ASSERT_TRUE(r.ok());
  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.body, json::to_pretty_string(params));
  EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(request.header("Content-Length"), std::to_string(request.body.size()));
  EXPECT_EQ(request.header("Expect"), std::nullopt);
  EXPECT_EQ(request.header("Accept"), "*/*");
  EXPECT_NE(request.header("Accept-Encoding").value_or("").find("gzip"), std::string::npos);
  EXPECT_TRUE(request.header("User-Agent").value_or("").starts_with("pelk/"));

  // The GET goes over the connection the POST left open, and takes none of it along.
  EXPECT_TRUE(client->get("/v1/chain/get_info").ok());
  EXPECT_EQ(server_.connections(), 1u);
  const auto get = server_.requests()[1];
  EXPECT_EQ(get.method, "GET");
  EXPECT_EQ(get.body, "");
  EXPECT_EQ(get.header("Content-Type"), std::nullopt);
}

TEST(APIClient, RefusedConnectionIsAnIoConnectionError) {
  const ProxyEnvironment no_proxy;
  const std::string url = "http://127.0.0.1:" + std::to_string(testing::unused_port());
  const auto r = APIClient::create(url)->get("/v1/chain/get_info");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind(), HttpError::Kind::ConnectionError);
  EXPECT_EQ(r.error().message(), "io: Connection refused");
  EXPECT_EQ(full_error_message(r.error()), "io: Connection refused: io: Connection refused");
}

TEST(HttpError, TextsAndDebugForms) {
  const HttpError status = HttpError::status(404, "null");
  EXPECT_EQ(full_error_message(status), "http status: 404 - error: null");
  EXPECT_EQ(status.cause(), nullptr);
  EXPECT_EQ(status.debug_string(), R"(HttpError { code: 404, message: "null" })");

  const HttpError connection = HttpError::connection(ClientError("too many redirects"));
  EXPECT_EQ(full_error_message(connection), "too many redirects: too many redirects");
  EXPECT_EQ(connection.debug_string(), R"(ConnectionError { source: "too many redirects" })");

  const HttpError json = HttpError::json(ClientError("json: expected value at line 1 column 1"));
  EXPECT_EQ(full_error_message(json), "json: expected value at line 1 column 1: json: expected value at line 1 column 1");
  EXPECT_EQ(json.debug_string(), R"(JsonError { source: "json: expected value at line 1 column 1" })");
}

TEST(APIClient, DebugFormShowsEndpointAndAgent) {
  {
    const ProxyEnvironment no_proxy;
    EXPECT_EQ(APIClient::create("http://127.0.0.1:8888/")->debug_string(),
              R"(APIClient { endpoint: "http://127.0.0.1:8888", agent: HttpAgent { proxy: None, no_proxy: "" } })");
  }
  // A password shows as "***", the user name as it is.
  const ProxyEnvironment proxy({{"HTTP_PROXY", "http://user:secret@proxy:3128"}, {"NO_PROXY", "localhost"}});
  const auto client = APIClient::create("http://node:secret@host/");
  EXPECT_EQ(client->shown_endpoint(), "http://node:***@host");
  EXPECT_EQ(client->debug_string(),
            R"(APIClient { endpoint: "http://node:***@host", )"
            R"(agent: HttpAgent { proxy: Some("http://user:***@proxy:3128/"), no_proxy: "localhost" } })");
}

}  // namespace
}  // namespace pelk::api
