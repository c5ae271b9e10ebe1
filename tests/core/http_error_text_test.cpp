// The texts of the HTTP client's failures, made from libcurl's result codes
// and error texts: always in one of our forms and words, never naming
// libcurl, and quoting callers and nodes under the redaction rule.

#include <gtest/gtest.h>

#include <cerrno>
#include <span>
#include <string>
#include <string_view>

#include "api/client_error_text.hpp"
#include "api/url.hpp"

namespace pelk::api {
namespace {

constexpr std::string_view kWif = "5KQwrPbwdL6PhXujxW37FSSQZ1JiwsST4cqQzDeyXtP79zkvFD3";

struct CodeText {
  CURLcode code;
  std::string_view text;
};

TEST(HttpClientTexts, EveryCodeHasItsText) {
  // A failure before the request went out, with no text of libcurl's in the
  // error buffer: libcurl's text for the code, or our words where it names
  // libcurl, in the code's form.
  constexpr CodeText kCases[] = {
      {CURLE_UNSUPPORTED_PROTOCOL, "bad uri: Unsupported protocol"},
      {CURLE_FAILED_INIT, "other: Failed initialization"},
      {CURLE_URL_MALFORMAT, "bad uri: URL using bad/illegal format or missing URL"},
      {CURLE_NOT_BUILT_IN, "other: a feature the HTTP client was built without"},
      {CURLE_COULDNT_RESOLVE_PROXY, "io: Couldn't resolve proxy name"},
      {CURLE_COULDNT_RESOLVE_HOST, "io: Couldn't resolve host name"},
      {CURLE_COULDNT_CONNECT, "connection failed"},
      {CURLE_WEIRD_SERVER_REPLY, "protocol: Weird server reply"},
      {CURLE_REMOTE_ACCESS_DENIED, "other: Access denied to remote resource"},
      {CURLE_FTP_ACCEPT_FAILED, "other: FTP: The server failed to connect to data port"},
      {CURLE_FTP_WEIRD_PASS_REPLY, "other: FTP: unknown PASS reply"},
      {CURLE_FTP_ACCEPT_TIMEOUT, "other: FTP: Accepting server connect has timed out"},
      {CURLE_FTP_WEIRD_PASV_REPLY, "other: FTP: unknown PASV reply"},
      {CURLE_FTP_WEIRD_227_FORMAT, "other: FTP: unknown 227 response format"},
      {CURLE_FTP_CANT_GET_HOST, "other: FTP: can't figure out the host in the PASV response"},
      {CURLE_HTTP2, "protocol: Error in the HTTP2 framing layer"},
      {CURLE_FTP_COULDNT_SET_TYPE, "other: FTP: couldn't set file type"},
      {CURLE_PARTIAL_FILE, "io: Transferred a partial file"},
      {CURLE_FTP_COULDNT_RETR_FILE, "other: FTP: couldn't retrieve (RETR failed) the specified file"},
      {CURLE_OBSOLETE20, "other: Unknown error"},
      {CURLE_QUOTE_ERROR, "other: Quote command returned error"},
      {CURLE_HTTP_RETURNED_ERROR, "other: HTTP response code said error"},
      {CURLE_WRITE_ERROR, "other: Failed writing received data to disk/application"},
      {CURLE_OBSOLETE24, "other: Unknown error"},
      {CURLE_UPLOAD_FAILED, "other: Upload failed (at start/before it took off)"},
      {CURLE_READ_ERROR, "io: Failed to open/read local data from file/application"},
      {CURLE_OUT_OF_MEMORY, "other: out of memory"},
      {CURLE_OPERATION_TIMEDOUT, "timeout: Timeout was reached"},
      {CURLE_OBSOLETE29, "other: Unknown error"},
      {CURLE_FTP_PORT_FAILED, "other: FTP: command PORT failed"},
      {CURLE_FTP_COULDNT_USE_REST, "other: FTP: command REST failed"},
      {CURLE_OBSOLETE32, "other: Unknown error"},
      {CURLE_RANGE_ERROR, "other: Requested range was not delivered by the server"},
      {CURLE_HTTP_POST_ERROR, "other: Internal problem setting up the POST"},
      {CURLE_SSL_CONNECT_ERROR, "OpenSSL: SSL connect error"},
      {CURLE_BAD_DOWNLOAD_RESUME, "other: Couldn't resume download"},
      {CURLE_FILE_COULDNT_READ_FILE, "other: Couldn't read a file:// file"},
      {CURLE_LDAP_CANNOT_BIND, "other: LDAP: cannot bind"},
      {CURLE_LDAP_SEARCH_FAILED, "other: LDAP: search failed"},
      {CURLE_OBSOLETE40, "other: Unknown error"},
      {CURLE_FUNCTION_NOT_FOUND, "other: A required function in the library was not found"},
      {CURLE_ABORTED_BY_CALLBACK, "other: Operation was aborted by an application callback"},
      {CURLE_BAD_FUNCTION_ARGUMENT, "other: a setting was refused"},
      {CURLE_OBSOLETE44, "other: Unknown error"},
      {CURLE_INTERFACE_FAILED, "io: Failed binding local connection end"},
      {CURLE_OBSOLETE46, "other: Unknown error"},
      {CURLE_TOO_MANY_REDIRECTS, "too many redirects"},
      {CURLE_UNKNOWN_OPTION, "other: a setting was refused"},
      {CURLE_SETOPT_OPTION_SYNTAX, "other: a setting was refused"},
      {CURLE_OBSOLETE50, "other: Unknown error"},
      {CURLE_OBSOLETE51, "other: Unknown error"},
      {CURLE_GOT_NOTHING, "io: Server returned nothing (no headers, no data)"},
      {CURLE_SSL_ENGINE_NOTFOUND, "SSL crypto engine not found"},
      {CURLE_SSL_ENGINE_SETFAILED, "Can not set SSL crypto engine as default"},
      {CURLE_SEND_ERROR, "io: Failed sending data to the peer"},
      {CURLE_RECV_ERROR, "io: Failure when receiving data from the peer"},
      {CURLE_OBSOLETE57, "other: Unknown error"},
      {CURLE_SSL_CERTPROBLEM, "PEM: Problem with the local SSL certificate"},
      {CURLE_SSL_CIPHER, "Couldn't use specified SSL cipher"},
      {CURLE_PEER_FAILED_VERIFICATION, "OpenSSL: SSL peer certificate or SSH remote key was not OK"},
      {CURLE_BAD_CONTENT_ENCODING,
       "content decompression failed: Unrecognized or bad HTTP Content or Transfer-Encoding"},
      {CURLE_OBSOLETE62, "other: Unknown error"},
      {CURLE_FILESIZE_EXCEEDED, "other: Maximum file size exceeded"},
      {CURLE_USE_SSL_FAILED, "OpenSSL: Requested SSL level failed"},
      {CURLE_SEND_FAIL_REWIND, "io: Send failed since rewinding of the data stream failed"},
      {CURLE_SSL_ENGINE_INITFAILED, "Failed to initialise SSL crypto engine"},
      {CURLE_LOGIN_DENIED, "other: Login denied"},
      {CURLE_TFTP_NOTFOUND, "other: TFTP: File Not Found"},
      {CURLE_TFTP_PERM, "other: TFTP: Access Violation"},
      {CURLE_REMOTE_DISK_FULL, "other: Disk full or allocation exceeded"},
      {CURLE_TFTP_ILLEGAL, "other: TFTP: Illegal operation"},
      {CURLE_TFTP_UNKNOWNID, "other: TFTP: Unknown transfer ID"},
      {CURLE_REMOTE_FILE_EXISTS, "other: Remote file already exists"},
      {CURLE_TFTP_NOSUCHUSER, "other: TFTP: No such user"},
      {CURLE_OBSOLETE75, "other: Unknown error"},
      {CURLE_OBSOLETE76, "other: Unknown error"},
      {CURLE_SSL_CACERT_BADFILE, "PEM: Problem with the SSL CA cert (path? access rights?)"},
      {CURLE_REMOTE_FILE_NOT_FOUND, "other: Remote file not found"},
      {CURLE_SSH, "other: Error in the SSH layer"},
      {CURLE_SSL_SHUTDOWN_FAILED, "OpenSSL: Failed to shut down the SSL connection"},
      {CURLE_AGAIN, "io: Socket not ready for send/recv"},
      {CURLE_SSL_CRL_BADFILE, "PEM: Failed to load CRL file (path? access rights?, format?)"},
      {CURLE_SSL_ISSUER_ERROR, "OpenSSL: Issuer check against peer certificate failed"},
      {CURLE_FTP_PRET_FAILED, "other: FTP: The server did not accept the PRET command."},
      {CURLE_RTSP_CSEQ_ERROR, "other: RTSP CSeq mismatch or invalid CSeq"},
      {CURLE_RTSP_SESSION_ERROR, "other: RTSP session error"},
      {CURLE_FTP_BAD_FILE_LIST, "other: Unable to parse FTP file list"},
      {CURLE_CHUNK_FAILED, "other: Chunk callback failed"},
      {CURLE_NO_CONNECTION_AVAILABLE, "connection failed"},
      {CURLE_SSL_PINNEDPUBKEYNOTMATCH, "OpenSSL: SSL public key does not match pinned public key"},
      {CURLE_SSL_INVALIDCERTSTATUS, "OpenSSL: SSL server certificate status verification FAILED"},
      {CURLE_HTTP2_STREAM, "protocol: Stream error in the HTTP/2 framing layer"},
      {CURLE_RECURSIVE_API_CALL, "other: API function called from within callback"},
      {CURLE_AUTH_ERROR, "other: An authentication function returned an error"},
      {CURLE_HTTP3, "protocol: HTTP/3 error"},
      {CURLE_QUIC_CONNECT_ERROR, "other: QUIC connection error"},
      {CURLE_PROXY, "CONNECT proxy failed: proxy handshake error"},
      {CURLE_SSL_CLIENTCERT, "OpenSSL: SSL Client Certificate required"},
      {CURLE_UNRECOVERABLE_POLL, "io: Unrecoverable error in select/poll"},
  };
  for (const CodeText& c : kCases) {
    SCOPED_TRACE(c.code);
    TransferFailure failure;
    failure.code = c.code;
    EXPECT_EQ(client_error(failure).message(), c.text);
  }
}

TEST(HttpClientTexts, TextsOfTheSituationsOfAFailure) {
  struct Case {
    std::string_view situation;
    TransferFailure failure;
    std::string_view text;
  };
  const Case kCases[] = {
      {"no HTTP status line in the reply", {.code = CURLE_UNSUPPORTED_PROTOCOL, .request_sent = true},
       "protocol: invalid status line"},
      {"a header line that cannot be stored", {.code = CURLE_BAD_FUNCTION_ARGUMENT, .request_sent = true},
       "protocol: malformed header line"},
      {"broken chunk framing",
       {.code = CURLE_RECV_ERROR,
        .detail = "Illegal or missing hexadecimal sequence in chunked-encoding",
        .request_sent = true},
       "protocol: Illegal or missing hexadecimal sequence in chunked-encoding"},
      {"a trailer line longer than libcurl stores",
       {.code = CURLE_RECV_ERROR, .detail = "Out of memory in chunked-encoding", .request_sent = true},
       "response header is too big: 4096 > 4095"},
      {"a connection reset",
       {.code = CURLE_RECV_ERROR, .detail = "Recv failure: Connection reset by peer", .request_sent = true},
       "io: Recv failure: Connection reset by peer"},
      {"a refused connection", {.code = CURLE_COULDNT_CONNECT, .os_errno = ECONNREFUSED}, "io: Connection refused"},
      {"a proxy refusing the tunnel",
       {.code = CURLE_RECV_ERROR, .detail = "CONNECT tunnel failed, response 403", .proxy_connect_status = 403},
       "CONNECT proxy failed: CONNECT tunnel failed, response 403"},
      {"a body the decoder refuses",
       {.code = CURLE_BAD_CONTENT_ENCODING,
        .detail = "Error while processing content unencoding: invalid block type",
        .content_encoding = "gzip",
        .request_sent = true},
       "gzip decompression failed: invalid block type"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.situation);
    EXPECT_EQ(client_error(c.failure).message(), c.text);
  }
}

TEST(HttpClientTexts, EveryCodeOfSettingUpHasItsText) {
  // The codes with which libcurl refuses a setting or its set-up.
  constexpr CodeText kCases[] = {
      {CURLE_OUT_OF_MEMORY, "other: out of memory"},
      {CURLE_FAILED_INIT, "other: cannot set up a request: Failed initialization"},
      {CURLE_UNSUPPORTED_PROTOCOL, "other: cannot set up a request: Unsupported protocol"},
      {CURLE_NOT_BUILT_IN, "other: cannot set up a request: a feature the HTTP client was built without"},
      {CURLE_BAD_FUNCTION_ARGUMENT, "other: cannot set up a request: a setting was refused"},
      {CURLE_UNKNOWN_OPTION, "other: cannot set up a request: a setting was refused"},
      {CURLE_SETOPT_OPTION_SYNTAX, "other: cannot set up a request: a setting was refused"},
  };
  for (const CodeText& c : kCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(setup_error(c.code).message(), c.text);
  }
}

TEST(HttpClientTexts, EveryUrlProblemHasItsText) {
  struct Case {
    CURLUcode code;
    std::string_view text;
  };
  constexpr Case kCases[] = {
      {CURLUE_BAD_HANDLE, "malformed URL"},
      {CURLUE_BAD_PARTPOINTER, "An invalid 'part' argument was passed as argument"},
      {CURLUE_MALFORMED_INPUT, "Malformed input to a URL function"},
      {CURLUE_BAD_PORT_NUMBER, "Port number was not a decimal number between 0 and 65535"},
      {CURLUE_UNSUPPORTED_SCHEME, "Unsupported URL scheme"},
      {CURLUE_URLDECODE, "URL decode error, most likely because of rubbish in the input"},
      {CURLUE_OUT_OF_MEMORY, "A memory function failed"},
      {CURLUE_USER_NOT_ALLOWED, "Credentials was passed in the URL when prohibited"},
      {CURLUE_UNKNOWN_PART, "An unknown part ID was passed to a URL API function"},
      {CURLUE_NO_SCHEME, "No scheme part in the URL"},
      {CURLUE_NO_USER, "No user part in the URL"},
      {CURLUE_NO_PASSWORD, "No password part in the URL"},
      {CURLUE_NO_OPTIONS, "No options part in the URL"},
      {CURLUE_NO_HOST, "No host part in the URL"},
      {CURLUE_NO_PORT, "No port part in the URL"},
      {CURLUE_NO_QUERY, "No query part in the URL"},
      {CURLUE_NO_FRAGMENT, "No fragment part in the URL"},
      {CURLUE_NO_ZONEID, "No zoneid part in the URL"},
      {CURLUE_BAD_FILE_URL, "Bad file:// URL"},
      {CURLUE_BAD_FRAGMENT, "Bad fragment"},
      {CURLUE_BAD_HOSTNAME, "Bad hostname"},
      {CURLUE_BAD_IPV6, "Bad IPv6 address"},
      {CURLUE_BAD_LOGIN, "Bad login part"},
      {CURLUE_BAD_PASSWORD, "Bad password"},
      {CURLUE_BAD_PATH, "Bad path"},
      {CURLUE_BAD_QUERY, "Bad query"},
      {CURLUE_BAD_SCHEME, "Bad scheme"},
      {CURLUE_BAD_SLASHES, "Unsupported number of slashes following scheme"},
      {CURLUE_BAD_USER, "Bad user"},
      {CURLUE_LACKS_IDN, "international host names are not supported"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(url_problem_text(c.code), c.text);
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
