#include "api/trust_store.hpp"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <string_view>

#include "api/root_certificates.hpp"

namespace pelk::api {
namespace {

// Null when the bundle does not read as PEM certificates, or memory ran out.
X509_STORE* read_store() {
  const std::string_view bundle = root_certificates();
  BIO* input = BIO_new_mem_buf(bundle.data(), static_cast<int>(bundle.size()));
  X509_STORE* store = X509_STORE_new();
  int count = 0;
  bool added = input != nullptr && store != nullptr;
  while (added) {
    X509* certificate = PEM_read_bio_X509(input, nullptr, nullptr, nullptr);
    if (certificate == nullptr) break;
    added = X509_STORE_add_cert(store, certificate) == 1;
    X509_free(certificate);
    ++count;
  }
  // Reading ends with an "no start line" error at the end of the text.
  const bool at_end = ERR_GET_REASON(ERR_peek_last_error()) == PEM_R_NO_START_LINE;
  ERR_clear_error();
  BIO_free(input);
  if (!added || count == 0 || !at_end) {
    X509_STORE_free(store);
    return nullptr;
  }
  return store;
}

// Lives as long as the process.
X509_STORE* shared_store() {
  static X509_STORE* const store = read_store();
  return store;
}

}  // namespace

CURLcode install_trust_store(CURL*, void* ssl_ctx, void*) {
  X509_STORE* store = shared_store();
  if (store == nullptr) return CURLE_SSL_CACERT_BADFILE;
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_ctx), store);
  return CURLE_OK;
}

}  // namespace pelk::api
