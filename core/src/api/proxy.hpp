#pragma once
// The proxy settings an agent takes from the environment when it is made.
// They are handed to every request explicitly, so that a later change of the
// environment does not reach the agent.

#include <optional>
#include <string>

namespace pelk::api {

struct ProxySettings {
  // The proxy for every scheme, its URL with the scheme made explicit.
  std::optional<std::string> proxy;
  // The hosts reached directly, as NO_PROXY lists them; empty for none.
  std::string no_proxy;
};

// The proxy from the first of ALL_PROXY, all_proxy, HTTPS_PROXY, https_proxy,
// HTTP_PROXY and http_proxy that holds a valid proxy URL (the others are
// passed over), and the hosts from NO_PROXY, else no_proxy.
ProxySettings proxy_settings_from_environment();

}  // namespace pelk::api
