/*
 * Reads the proxy URL and the NO_PROXY list from the environment into the settings an agent keeps.
 */
#include "api/proxy.hpp"

#include <array>
#include <cstdlib>
#include <string_view>

#include "api/url.hpp"

namespace pelk::api {

ProxySettings proxy_settings_from_environment() {
  static constexpr std::array<const char*, 6> kProxyVariables = {"ALL_PROXY",   "all_proxy",   "HTTPS_PROXY",
                                                                 "https_proxy", "HTTP_PROXY", "http_proxy"};
  ProxySettings settings;
  for (const char* name : kProxyVariables) {
    const char* value = std::getenv(name);
    if (value == nullptr) continue;
    // An unset variable is skipped, and an invalid value leaves the next one in the order to
    // decide. If all six fail, proxy stays empty.
    settings.proxy = normalized_proxy_url(value);
    if (settings.proxy) break;
  }
  const char* no_proxy = std::getenv("NO_PROXY");
  // A set NO_PROXY wins even when its value is empty.
  if (no_proxy == nullptr) no_proxy = std::getenv("no_proxy");
  if (no_proxy != nullptr) settings.no_proxy = no_proxy;
  return settings;
}

}  // namespace pelk::api
