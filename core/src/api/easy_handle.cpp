#include "api/easy_handle.hpp"

#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstddef>

#include "api/client_error_text.hpp"
#include "api/limits.hpp"
#include "api/trust_store.hpp"

namespace pelk::api {
namespace {

constexpr char kUserAgent[] = "pelk/" PELK_VERSION;
// One connection, and while it is made, the few attempts that race for it.
constexpr std::size_t kMaxSockets = 8;

// Once in the process; without it no request can be made.
CURLcode init_curl_once() {
  static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
  return result;
}

void set_root_certificates(Options& options) {
  // The built-in roots only, for servers and proxies alike: no file or
  // directory of the machine.
  options.set(CURLOPT_CAINFO, nullptr)
      .set(CURLOPT_CAPATH, nullptr)
      .set(CURLOPT_PROXY_CAINFO, nullptr)
      .set(CURLOPT_PROXY_CAPATH, nullptr)
      .set(CURLOPT_SSL_CTX_FUNCTION, install_trust_store)
      .set(CURLOPT_SSL_VERIFYPEER, 1L)
      .set(CURLOPT_SSL_VERIFYHOST, 2L)
      .set(CURLOPT_PROXY_SSL_VERIFYPEER, 1L)
      .set(CURLOPT_PROXY_SSL_VERIFYHOST, 2L)
      .set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2))
      .set(CURLOPT_PROXY_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
}

void set_proxy(Options& options, const ProxySettings& proxy) {
  // Both are always set, the empty text meaning none, so that libcurl never
  // looks at the environment itself.
  options.set(CURLOPT_PROXY, proxy.proxy ? proxy.proxy->c_str() : "")
      .set(CURLOPT_NOPROXY, proxy.no_proxy.c_str())
      // The proxy's answer to CONNECT is no part of the reply.
      .set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
}

void set_connection_use(Options& options) {
  options.set(CURLOPT_NOSIGNAL, 1L)
      // No time-outs; the connect phase has a default of its own, raised
      // here to the largest value libcurl takes (about 24 days).
      .set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(INT_MAX))
      .set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1))
      .set(CURLOPT_PROTOCOLS_STR, "http,https")
      // Redirects are followed by the agent, which drops credentials on the
      // way.
      .set(CURLOPT_FOLLOWLOCATION, 0L)
      .set(CURLOPT_MAXCONNECTS, 1L)
      .set(CURLOPT_MAXAGE_CONN, static_cast<long>(kMaxIdleTime.count()))
      .set(CURLOPT_ACCEPT_ENCODING, "gzip")
      .set(CURLOPT_USERAGENT, kUserAgent);
}

// Null when memory ran out.
curl_slist* make_post_headers() {
  curl_slist* list = nullptr;
  for (const char* header : {"Content-Type: application/json; charset=utf-8", "Expect:"}) {
    curl_slist* longer = curl_slist_append(list, header);
    if (longer == nullptr) {
      curl_slist_free_all(list);
      return nullptr;
    }
    list = longer;
  }
  return list;
}

// The bytes read from a socket since it was opened: what the kernel
// received less what still waits in its buffer, which may hold megabytes
// that libcurl has not read, nor so handed on as body. Nothing when they
// cannot be had.
std::optional<std::uint64_t> socket_reading(curl_socket_t socket) {
  tcp_info info{};
  socklen_t size = sizeof info;
  int unread = 0;
  if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
      size < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received ||
      ioctl(socket, SIOCINQ, &unread) != 0 || unread < 0 ||
      info.tcpi_bytes_received < static_cast<std::uint64_t>(unread)) {
    return std::nullopt;
  }
  return info.tcpi_bytes_received - static_cast<std::uint64_t>(unread);
}

}  // namespace

EasyHandle::EasyHandle(CURL* curl) : curl_(curl), opened_by_(getpid()), wire_(kMaxSockets) {}

Result<std::unique_ptr<EasyHandle>, ClientError> EasyHandle::create(const ProxySettings& proxy) {
  if (const CURLcode init = init_curl_once(); init != CURLE_OK) return fail(setup_error(init));
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return fail(ClientError::out_of_memory());
  std::unique_ptr<EasyHandle> handle(new EasyHandle(curl));
  handle->post_headers_ = make_post_headers();
  if (handle->post_headers_ == nullptr) return fail(ClientError::out_of_memory());
  Options options(curl);
  options.set(CURLOPT_ERRORBUFFER, handle->error_.data())
      .set(CURLOPT_SOCKOPTFUNCTION, on_socket_opened)
      .set(CURLOPT_SOCKOPTDATA, handle.get())
      .set(CURLOPT_CLOSESOCKETFUNCTION, on_socket_closed)
      .set(CURLOPT_CLOSESOCKETDATA, handle.get());
  set_connection_use(options);
  set_proxy(options, proxy);
  set_root_certificates(options);
  if (options.result() != CURLE_OK) return fail(setup_error(options.result()));
  return handle;
}

EasyHandle::~EasyHandle() {
  if (opened_by_ == getpid()) {
    curl_easy_cleanup(curl_);
    curl_slist_free_all(post_headers_);
    return;
  }
  // Inherited through fork(): the connection is the parent's too. Cleaning
  // the handle up would end it for both (a TLS close_notify, for one), and
  // libcurl may read from it while it closes. So only this process's
  // descriptors of the sockets are closed, which the peer does not notice
  // while the parent holds its own, and libcurl is not called at all: the
  // handle is left as it is, its memory and its own wakeup pipe a small leak
  // once for each handle a child inherits.
  for (const WireCount::Followed& followed : wire_.sockets()) close(followed.socket);
}

int EasyHandle::on_socket_opened(void* handle, curl_socket_t socket, curlsocktype) {
  // No allocation inside libcurl's call; refusing the socket fails the
  // connect.
  return static_cast<EasyHandle*>(handle)->wire_.opened(socket) ? CURL_SOCKOPT_OK : CURL_SOCKOPT_ERROR;
}

int EasyHandle::on_socket_closed(void* handle, curl_socket_t socket) {
  static_cast<EasyHandle*>(handle)->wire_.closed(socket, socket_reading(socket));
  return close(socket) == 0 ? 0 : 1;
}

bool EasyHandle::connection_is_quiet() const {
  for (const WireCount::Followed& followed : wire_.sockets()) {
    pollfd waiting = {.fd = followed.socket, .events = POLLIN, .revents = 0};
    // At once: readable bytes, an end of stream or an error all show now.
    if (poll(&waiting, 1, 0) != 0) return false;
  }
  return true;
}

std::optional<std::uint64_t> EasyHandle::wire_bytes() {
  for (const WireCount::Followed& followed : wire_.sockets()) {
    const std::optional<std::uint64_t> reading = socket_reading(followed.socket);
    if (!reading) return std::nullopt;
    wire_.read(followed.socket, *reading);
  }
  return wire_.total();
}

}  // namespace pelk::api
