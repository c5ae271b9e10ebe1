#pragma once
// One request and its reply on one easy handle: the reply's status, its body
// within the size limit, and where a redirect points.

#include <optional>
#include <string>
#include <string_view>

#include "api/easy_handle.hpp"
#include "pelk/api/error.hpp"
#include "pelk/api/http.hpp"

namespace pelk::api {

struct Request {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  std::string_view body;  // sent for POST only
};

struct Exchange {
  long status = 0;
  // Whether the head of the final reply (not an interim 1xx one) was read.
  bool head_complete = false;
  bool has_location = false;
  // The target of the reply's Location, resolved against the request URL;
  // empty when there is none or it cannot be resolved.
  std::string redirect_url;
  std::string body;
  std::optional<ClientError> failure;
};

Exchange perform_exchange(EasyHandle& handle, const Request& request);

}  // namespace pelk::api
