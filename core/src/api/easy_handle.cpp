#include "api/easy_handle.hpp"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "api/connection_pool.hpp"
#include "api/trust_store.hpp"

namespace pelk::api {
namespace {

constexpr std::string_view kUserAgent = "pelk/" PELK_VERSION;

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Without it no request can be made; there is nothing to fall back to.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) std::abort();
  });
}

void set_root_certificates(CURL* curl) {
  // The built-in roots only, for servers and proxies alike: no file or
  // directory of the machine.
  curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr);
  curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(curl, CURLOPT_PROXY_CAINFO, nullptr);
  curl_easy_setopt(curl, CURLOPT_PROXY_CAPATH, nullptr);
  curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, install_trust_store);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(curl, CURLOPT_PROXY_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
}

void set_proxy(CURL* curl, const ProxySettings& proxy) {
  // Both are always set, the empty text meaning none, so that libcurl never
  // looks at the environment itself.
  curl_easy_setopt(curl, CURLOPT_PROXY, proxy.proxy ? proxy.proxy->c_str() : "");
  curl_easy_setopt(curl, CURLOPT_NOPROXY, proxy.no_proxy.c_str());
  // The proxy's answer to CONNECT is no part of the reply.
  curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
}

void set_connection_use(CURL* curl) {
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // No time-outs; the connect phase has a default of its own, raised here to
  // the largest value libcurl takes (about 24 days).
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(INT_MAX));
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed by the agent, which drops credentials on the way.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_MAXCONNECTS, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXAGE_CONN, static_cast<long>(kMaxIdleTime.count()));
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent.data());
}

}  // namespace

EasyHandle::EasyHandle(const ProxySettings& proxy) {
  init_curl_once();
  curl_ = curl_easy_init();
  if (curl_ == nullptr) std::abort();  // out of memory
  curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, error_.data());
  set_connection_use(curl_);
  set_proxy(curl_, proxy);
  set_root_certificates(curl_);
}

EasyHandle::~EasyHandle() { curl_easy_cleanup(curl_); }

bool EasyHandle::has_open_connection() const {
  curl_socket_t socket = CURL_SOCKET_BAD;
  return curl_easy_getinfo(curl_, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK && socket != CURL_SOCKET_BAD;
}

}  // namespace pelk::api
