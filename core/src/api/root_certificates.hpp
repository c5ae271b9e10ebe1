#pragma once
// The public root certificates that HTTPS servers are checked against: a PEM
// bundle built into the library (core/data/root-certificates.pem), so that no
// certificate file of the machine is read.

#include <string_view>

namespace pelk::api {

std::string_view root_certificates();

}  // namespace pelk::api
