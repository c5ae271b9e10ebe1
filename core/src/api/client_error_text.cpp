#include "api/client_error_text.hpp"

#include <cstdint>
#include <optional>
#include <system_error>

#include "api/limits.hpp"
#include "pelk/secret.hpp"

namespace pelk::api {
namespace {

// libcurl's bound on one trailer line, its line end included.
constexpr std::size_t kMaxTrailerLineBytes = 4095;

// The shapes of the client texts; {detail} is libcurl's error text or words
// of our own.
enum class Form : std::uint8_t {
  Io,                // "io: {detail}"
  Connect,           // "io: {the system's error}", else "connection failed"
  BadUri,            // "bad uri: {detail}"
  Protocol,          // "protocol: {detail}"
  Tls,               // "{TLS layer}: {detail}"
  TlsSetup,          // "{detail}"
  Pem,               // "PEM: {detail}"
  TooManyRedirects,  // "too many redirects"
  ProxyTunnel,       // "CONNECT proxy failed: {detail}"
  Decompression,     // "{encoding} decompression failed: {detail}"
  Timeout,           // "timeout: {detail}"
  OutOfMemory,       // "other: out of memory"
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
    {CURLE_OUT_OF_MEMORY, Form::OutOfMemory},
};

struct OwnWords {
  CURLcode code;
  std::string_view text;
};

// Our words for the codes whose texts of libcurl name libcurl (or speak of
// its interface), and so never reach callers.
constexpr OwnWords kOwnWords[] = {
    {CURLE_UNSUPPORTED_PROTOCOL, "unsupported scheme"},
    {CURLE_NOT_BUILT_IN, "a feature the HTTP client was built without"},
    {CURLE_BAD_FUNCTION_ARGUMENT, "a setting was refused"},
    {CURLE_UNKNOWN_OPTION, "a setting was refused"},
    {CURLE_SETOPT_OPTION_SYNTAX, "a setting was refused"},
    // A reply in an encoding the client cannot decode (it offers gzip, and
    // decodes deflate, br and zstd besides) is not read as it stands: its
    // bytes are not the JSON the node meant, and would only be reported as
    // bad JSON far from the cause.
    {CURLE_BAD_CONTENT_ENCODING, "unknown encoding"},
};

std::string_view own_words(CURLcode code) {
  for (const OwnWords& words : kOwnWords) {
    if (words.code == code) return words.text;
  }
  return "unexpected failure";
}

Form form_of(const TransferFailure& failure) {
  // A proxy that answers CONNECT with anything but success refuses the
  // tunnel, whichever code libcurl ends the transfer with.
  if (failure.proxy_connect_status >= 300) return Form::ProxyTunnel;
  for (const Entry& entry : kTable) {
    if (entry.code == failure.code) return entry.form;
  }
  return Form::Other;
}

// libcurl's text for the failure, or ours where its own would not do.
std::string_view detail_of(const TransferFailure& failure) {
  const std::string_view detail = failure.detail.empty() ? curl_easy_strerror(failure.code) : failure.detail;
  return names_the_library(detail) ? own_words(failure.code) : detail;
}

struct Text {
  Form form;
  std::string_view detail;
};

// A reply that breaks HTTP, which libcurl reports with codes of other
// meanings: what is no HTTP/1 status line (another protocol, a body without
// a head, a status code out of range) as an unsupported scheme, and a header
// line it cannot store (one without a colon, a folded line with no header
// before it) as a bad argument of ours.
std::optional<Text> broken_reply(const TransferFailure& failure, std::string_view detail) {
  if (!failure.request_sent) return std::nullopt;
  switch (failure.code) {
    case CURLE_UNSUPPORTED_PROTOCOL: return Text{Form::Protocol, "invalid status line"};
    case CURLE_BAD_FUNCTION_ARGUMENT: return Text{Form::Protocol, "malformed header line"};
    case CURLE_RECV_ERROR:
      if (detail.ends_with(" in chunked-encoding")) return Text{Form::Protocol, detail};
      return std::nullopt;
    default: return std::nullopt;
  }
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
  return std::string(layer.substr(0, layer.find('/'))) + ": " + shown_text(detail);
}

// libcurl puts this before the decoder's own message.
std::string_view decoder_message(std::string_view detail) {
  constexpr std::string_view kPrefix = "Error while processing content unencoding: ";
  if (detail.starts_with(kPrefix)) detail.remove_prefix(kPrefix.size());
  return detail;
}

std::string decompression_text(const TransferFailure& failure, std::string_view detail) {
  const std::string_view encoding = failure.content_encoding.empty() ? "content" : failure.content_encoding;
  return shown_text(encoding) + " decompression failed: " + shown_text(decoder_message(detail));
}

// A line of a head or of the trailers longer than libcurl stores, which it
// reports as a lack of memory, before any callback of ours sees the line.
std::optional<ClientError> over_long_line(const TransferFailure& failure) {
  // A head line (the status line too) of CURL_MAX_HTTP_HEADER bytes or more:
  // its head so passed our bound on one head.
  if (failure.code == CURLE_OUT_OF_MEMORY && failure.in_head) {
    return ClientError(head_too_big_text(failure.head_bytes + CURL_MAX_HTTP_HEADER, kMaxHeadBytes));
  }
  // A trailer line of more than 4095 bytes, its line end included.
  if (failure.code == CURLE_RECV_ERROR && failure.request_sent &&
      failure.detail == "Out of memory in chunked-encoding") {
    return ClientError(head_too_big_text(kMaxTrailerLineBytes + 1, kMaxTrailerLineBytes));
  }
  return std::nullopt;
}

}  // namespace

ClientError client_error(const TransferFailure& failure) {
  if (auto line = over_long_line(failure)) return *std::move(line);
  Text text{form_of(failure), detail_of(failure)};
  if (const auto broken = broken_reply(failure, text.detail)) text = *broken;
  // Texts such as "Could not resolve host: {host}" quote the caller.
  const std::string detail = shown_text(text.detail);
  switch (text.form) {
    case Form::Io: return ClientError("io: " + detail);
    case Form::Connect:
      if (failure.os_errno != 0) {
        return ClientError("io: " + std::system_category().message(static_cast<int>(failure.os_errno)));
      }
      return ClientError("connection failed");
    case Form::BadUri: return ClientError("bad uri: " + detail);
    case Form::Protocol: return ClientError("protocol: " + detail);
    case Form::Tls: return ClientError(tls_text(text.detail));
    case Form::TlsSetup: return ClientError(detail);
    case Form::Pem: return ClientError("PEM: " + detail);
    case Form::TooManyRedirects: return ClientError("too many redirects");
    case Form::ProxyTunnel: return ClientError("CONNECT proxy failed: " + detail);
    case Form::Decompression: return ClientError(decompression_text(failure, text.detail));
    case Form::Timeout: return ClientError("timeout: " + detail);
    case Form::OutOfMemory: return ClientError::out_of_memory();
    case Form::Other: return ClientError("other: " + detail);
  }
  return ClientError("other: " + detail);
}

ClientError setup_error(CURLcode code) {
  if (code == CURLE_OUT_OF_MEMORY) return ClientError::out_of_memory();
  TransferFailure failure;
  failure.code = code;
  return ClientError("other: cannot set up a request: " + std::string(detail_of(failure)));
}

bool names_the_library(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower.find("curl") != std::string::npos || lower.find("setopt") != std::string::npos;
}

std::string head_too_big_text(std::size_t size, std::size_t limit) {
  return "response header is too big: " + std::to_string(size) + " > " + std::to_string(limit);
}

std::string body_too_big_text() {
  return "the response body is larger than request limit: " + std::to_string(kMaxBodyBytes);
}

std::string wire_bound_text() {
  return "protocol: the reply took more than " + std::to_string(kWireBytesBesideBody) + " bytes on the wire beside " +
         std::to_string(kWireBytesPerBodyByte) + " per byte of body";
}

}  // namespace pelk::api
