#pragma once
// The submodule pelk.crypto: the classes PrivateKey and PublicKey.

#include "pelk/types/crypto.hpp"
#include "py/ref.hpp"

namespace pelk::python {

struct PyPublicKey {
  PublicKey value;
  static py::Ref create_class(py::Handle module);
};

// Its text and bytes leave only through str() and bytes(): its
// representation and every error it raises leave the key out.
struct PyPrivateKey {
  PrivateKey value;
  static py::Ref create_class(py::Handle module);
};

// The submodule's exec step: adds PrivateKey, then PublicKey.
bool exec_crypto(py::Handle module);

}  // namespace pelk::python
