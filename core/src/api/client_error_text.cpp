#include "api/client_error_text.hpp"

#include "api/exchange.hpp"

#include <cstdint>
#include <system_error>

namespace pelk::api {
namespace {

// The shapes of the client texts; {detail} is libcurl's error text.
enum class Form : std::uint8_t {
  Io,                // "io: {detail}"
  Connect,           // "io: {the system's error}", else "connection failed"
  BadUri,            // "bad uri: {detail}"
  Protocol,          // "protocol: {detail}"
  Tls,               // "{TLS layer}: {detail}"
  TlsSetup,          // "{detail}"
  Pem,               // "PEM: {detail}"
  TooManyRedirects,  // "too many redirects"
  HeadTooBig,        // "response header is too big: {size} > {limit}"
  ProxyTunnel,       // "CONNECT proxy failed: {detail}"
  Decompression,     // "{encoding} decompression failed: {detail}"
  Timeout,           // "timeout: {detail}"
  Other,             // "other: {detail}"
};

struct Entry {
  CURLcode code;
  Form form;
};

// Every code a transfer of ours can end with. Codes that are not listed
// (those of other protocols and of unused options) read as Other.
constexpr Entry kTable[] = {
    {CURLE_UNSUPPORTED_PROTOCOL, Form::BadUri},
    {CURLE_URL_MALFORMAT, Form::BadUri},
    {CURLE_COULDNT_RESOLVE_PROXY, Form::Io},
    {CURLE_COULDNT_RESOLVE_HOST, Form::Io},
    {CURLE_COULDNT_CONNECT, Form::Connect},
    {CURLE_NO_CONNECTION_AVAILABLE, Form::Connect},
    {CURLE_INTERFACE_FAILED, Form::Io},
    {CURLE_SEND_ERROR, Form::Io},
    {CURLE_RECV_ERROR, Form::Io},
    {CURLE_GOT_NOTHING, Form::Io},
    {CURLE_PARTIAL_FILE, Form::Io},
    {CURLE_READ_ERROR, Form::Io},
    {CURLE_SEND_FAIL_REWIND, Form::Io},
    {CURLE_AGAIN, Form::Io},
    {CURLE_UNRECOVERABLE_POLL, Form::Io},
    {CURLE_WEIRD_SERVER_REPLY, Form::Protocol},
    {CURLE_HTTP2, Form::Protocol},
    {CURLE_HTTP2_STREAM, Form::Protocol},
    {CURLE_HTTP3, Form::Protocol},
    {CURLE_SSL_CONNECT_ERROR, Form::Tls},
    {CURLE_PEER_FAILED_VERIFICATION, Form::Tls},
    {CURLE_SSL_ISSUER_ERROR, Form::Tls},
    {CURLE_SSL_PINNEDPUBKEYNOTMATCH, Form::Tls},
    {CURLE_SSL_INVALIDCERTSTATUS, Form::Tls},
    {CURLE_SSL_SHUTDOWN_FAILED, Form::Tls},
    {CURLE_SSL_CLIENTCERT, Form::Tls},
    {CURLE_USE_SSL_FAILED, Form::Tls},
    {CURLE_SSL_ENGINE_NOTFOUND, Form::TlsSetup},
    {CURLE_SSL_ENGINE_SETFAILED, Form::TlsSetup},
    {CURLE_SSL_ENGINE_INITFAILED, Form::TlsSetup},
    {CURLE_SSL_CIPHER, Form::TlsSetup},
    {CURLE_SSL_CACERT_BADFILE, Form::Pem},
    {CURLE_SSL_CERTPROBLEM, Form::Pem},
    {CURLE_SSL_CRL_BADFILE, Form::Pem},
    {CURLE_TOO_MANY_REDIRECTS, Form::TooManyRedirects},
    {CURLE_PROXY, Form::ProxyTunnel},
    {CURLE_BAD_CONTENT_ENCODING, Form::Decompression},
    {CURLE_OPERATION_TIMEDOUT, Form::Timeout},
};

Form form_of(const TransferFailure& failure) {
  // A proxy that answers CONNECT with anything but success refuses the
  // tunnel, whichever code libcurl ends the transfer with.
  if (failure.proxy_connect_status >= 300) return Form::ProxyTunnel;
  // libcurl refuses a single head line longer than CURL_MAX_HTTP_HEADER as
  // out of memory, before any callback of ours sees it.
  if (failure.code == CURLE_OUT_OF_MEMORY && failure.in_head) return Form::HeadTooBig;
  for (const Entry& entry : kTable) {
    if (entry.code == failure.code) return entry.form;
  }
  return Form::Other;
}

// The TLS library and its version, as libcurl names them: "OpenSSL/3.0.11".
std::string_view tls_layer() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  return info->ssl_version != nullptr ? info->ssl_version : "TLS";
}

// "{name}: {error}"; libcurl starts some of its TLS texts with the library
// and version already.
std::string tls_text(std::string_view detail) {
  const std::string_view layer = tls_layer();
  if (detail.starts_with(layer) && detail.substr(layer.size()).starts_with(": ")) {
    detail.remove_prefix(layer.size() + 2);
  }
  return std::string(layer.substr(0, layer.find('/'))) + ": " + std::string(detail);
}

// libcurl puts this before the decoder's own message.
std::string_view decoder_message(std::string_view detail) {
  constexpr std::string_view kPrefix = "Error while processing content unencoding: ";
  if (detail.starts_with(kPrefix)) detail.remove_prefix(kPrefix.size());
  return detail;
}

}  // namespace

std::string client_error_text(const TransferFailure& failure) {
  const std::string detail(failure.detail.empty() ? curl_easy_strerror(failure.code) : failure.detail);
  switch (form_of(failure)) {
    case Form::Io: return "io: " + detail;
    case Form::Connect:
      if (failure.os_errno != 0) return "io: " + std::system_category().message(static_cast<int>(failure.os_errno));
      return "connection failed";
    case Form::BadUri: return "bad uri: " + detail;
    case Form::Protocol: return "protocol: " + detail;
    case Form::Tls: return tls_text(detail);
    case Form::TlsSetup: return detail;
    case Form::Pem: return "PEM: " + detail;
    case Form::TooManyRedirects: return "too many redirects";
    // The refused line held more than CURL_MAX_HTTP_HEADER bytes.
    case Form::HeadTooBig: return head_too_big_text(failure.head_bytes + CURL_MAX_HTTP_HEADER);
    case Form::ProxyTunnel: return "CONNECT proxy failed: " + detail;
    case Form::Decompression:
      return std::string(failure.content_encoding.empty() ? "content" : failure.content_encoding) +
             " decompression failed: " + std::string(decoder_message(detail));
    case Form::Timeout: return "timeout: " + detail;
    case Form::Other: return "other: " + detail;
  }
  return "other: " + detail;
}

std::string head_too_big_text(std::size_t size) {
  return "response header is too big: " + std::to_string(size) + " > " + std::to_string(kMaxHeadBytes);
}

std::string body_too_big_text() {
  return "the response body is larger than request limit: " + std::to_string(kMaxBodyBytes);
}

}  // namespace pelk::api
