#pragma once
// The built-in root certificates as one OpenSSL certificate store, read once
// in the process and shared by every TLS connection. Handing libcurl the
// bundle itself would make it copy 200 KB on every request and read the
// whole bundle again for every new connection.

#include <curl/curl.h>

namespace pelk::api {

// Installs the store into a TLS context that libcurl is setting up; a
// CURLOPT_SSL_CTX_FUNCTION. Fails with CURLE_SSL_CACERT_BADFILE when the
// built-in bundle cannot be read.
CURLcode install_trust_store(CURL* curl, void* ssl_ctx, void* user);

}  // namespace pelk::api
