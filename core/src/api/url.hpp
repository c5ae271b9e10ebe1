#pragma once
// Request URLs as the agent needs them: checked before a request is made, and
// reduced to the origin that pooled connections are kept under.

#include <curl/curl.h>

#include <optional>
#include <string>
#include <string_view>

#include "pelk/api/error.hpp"
#include "pelk/result.hpp"

namespace pelk::api {

struct RequestUrl {
  std::string scheme;  // lower case
  std::string origin;  // the scheme (lower case), "://" and the authority
};

// Fails with "bad uri: {detail}" for a text that cannot be sent as it
// stands: one that holds a control character (NUL included, which would end
// it early on its way to libcurl), or that does not begin with "http://" or
// "https://" (in any letter case). Everything after that is checked by the
// transfer.
Result<RequestUrl, ClientError> parse_request_url(std::string_view text);

// What makes the text no URL ("Bad scheme", "Port number was not a decimal
// number between 0 and 65535"), or nothing when it is one.
std::optional<std::string> url_problem(const std::string& text);
// The text of a URL parser's code, in words that do not name libcurl.
std::string url_problem_text(CURLUcode code);

// The URL without user name and password, or nothing when it cannot be read.
std::optional<std::string> without_credentials(std::string_view url);

// The URL as texts show it: its password, where it has one, replaced by
// "***", the rest as it stands. A text that is no URL is masked from the
// first ":" after its scheme to its last "@", so that no password shows
// however the text is broken.
std::string shown_url(std::string_view url);

// A proxy URL with its scheme made explicit ("http" when it has none), or
// nothing when the text is no proxy URL: it must have a host and one of the
// schemes http, https, socks4, socks4a, socks5 and socks5h.
std::optional<std::string> normalized_proxy_url(std::string_view text);

}  // namespace pelk::api
