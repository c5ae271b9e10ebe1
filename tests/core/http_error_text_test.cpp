// The texts of the HTTP client's failures, made from libcurl's result codes
// and error texts: always in one of our forms and words, never naming
// libcurl, and quoting callers and nodes under the redaction rule.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

#include "api/client_error_text.hpp"
#include "api/url.hpp"

namespace pelk::api {
namespace {

constexpr std::string_view kWif = "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3";

bool names_libcurl(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("curl") != std::string::npos || lower.find("setopt") != std::string::npos;
}

bool has_a_client_form(std::string_view text) {
  constexpr std::string_view kForms[] = {
      "io: ",      "bad uri: ", "protocol: ", "OpenSSL: ",          "PEM: ", "CONNECT proxy failed: ",
      "timeout: ", "other: ",   "too many redirects", "connection failed", "content decompression failed: "};
  for (std::string_view form : kForms) {
    if (text.starts_with(form)) return true;
  }
  return false;
}

// Codes whose text is the TLS layer's fixed text alone.
bool is_tls_setup(CURLcode code) {
  return code == CURLE_SSL_ENGINE_NOTFOUND || code == CURLE_SSL_ENGINE_SETFAILED ||
         code == CURLE_SSL_ENGINE_INITFAILED || code == CURLE_SSL_CIPHER;
}

TEST(HttpClientTexts, EveryCodeGivesATextOfOursThatNamesNoLibrary) {
  for (int n = 1; n < CURL_LAST; ++n) {
    const auto code = static_cast<CURLcode>(n);
    SCOPED_TRACE(n);
    for (const bool request_sent : {false, true}) {
      TransferFailure failure;
      failure.code = code;
      failure.request_sent = request_sent;
      const std::string text = client_error(failure).message();
      EXPECT_FALSE(names_libcurl(text)) << text;
      if (!is_tls_setup(code)) {
        EXPECT_TRUE(has_a_client_form(text)) << text;
      }
    }
    const std::string setup = setup_error(code).message();
    EXPECT_FALSE(names_libcurl(setup)) << setup;
    EXPECT_TRUE(setup.starts_with("other: ")) << setup;
  }
  for (int n = 1; n < CURLUE_LAST; ++n) {
    const std::string text = url_problem_text(static_cast<CURLUcode>(n));
    EXPECT_FALSE(names_libcurl(text)) << n << ": " << text;
  }
}

// A failure's code and libcurl's text for it, and the text we make of them.
struct TextCase {
  CURLcode code;
  std::string detail;
  std::string_view text;
};

void expect_texts(std::span<const TextCase> cases) {
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.detail);
    TransferFailure failure;
    failure.code = c.code;
    failure.detail = c.detail;
    EXPECT_EQ(client_error(failure).message(), c.text);
  }
}

TEST(HttpClientTexts, ErrorBufferTextsThatNameTheLibraryAreReworded) {
  const TextCase kCases[] = {
      {CURLE_UNSUPPORTED_PROTOCOL, R"(Protocol "ftp" not supported or disabled in libcurl)", "bad uri: unsupported scheme"},
      {CURLE_BAD_CONTENT_ENCODING,
       "Unrecognized content encoding type. libcurl understands deflate, gzip, br, zstd content encodings.",
       "content decompression failed: unknown encoding"},
      {CURLE_NOT_BUILT_IN, "Unsupported proxy 'x', libcurl is built without the HTTPS-proxy support.",
       "other: a feature the HTTP client was built without"},
      {CURLE_BAD_FUNCTION_ARGUMENT, "Couldn't parse CURLOPT_RESOLVE entry 'x'", "other: a setting was refused"},
  };
  expect_texts(kCases);
}

TEST(HttpClientTexts, QuotedWordsGoThroughTheRedactionRule) {
  const TextCase kCases[] = {
      {CURLE_COULDNT_RESOLVE_HOST, "Could not resolve host: " + std::string(kWif), "io: <redacted>"},
      {CURLE_COULDNT_RESOLVE_PROXY, "Could not resolve proxy: " + std::string(kWif), "io: <redacted>"},
      {CURLE_PEER_FAILED_VERIFICATION,
       "SSL: no alternative certificate subject name matches target host name '" + std::string(kWif) + "'",
       "OpenSSL: <redacted>"},
      {CURLE_COULDNT_RESOLVE_HOST, "Could not resolve host: node.example", "io: Could not resolve host: node.example"},
  };
  expect_texts(kCases);
}

TEST(HttpClientTexts, OutOfMemoryIsToldApart) {
  TransferFailure failure;
  failure.code = CURLE_OUT_OF_MEMORY;
  for (const ClientError& error : {client_error(failure), setup_error(CURLE_OUT_OF_MEMORY)}) {
    EXPECT_EQ(error.message(), "other: out of memory");
    EXPECT_TRUE(error.marks_out_of_memory());
  }
  EXPECT_FALSE(setup_error(CURLE_NOT_BUILT_IN).marks_out_of_memory());
  // A head line longer than libcurl takes is reported by it as out of memory.
  failure.in_head = true;
  failure.head_bytes = 17;
  EXPECT_FALSE(client_error(failure).marks_out_of_memory());
  EXPECT_EQ(client_error(failure).message(), "response header is too big: 102417 > 65536");
}

}  // namespace
}  // namespace pelk::api
