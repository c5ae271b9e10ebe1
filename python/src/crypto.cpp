// The classes PrivateKey and PublicKey of pelk.crypto.
//
// A private key's text and bytes leave only through str() and bytes(), which
// a caller asks for explicitly: its representation is a fixed placeholder, the
// core's parse errors never quote a text that may hold a private key, and the
// buffers that held the key on the way out are wiped.

#include "crypto.hpp"

#include <Python.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pelk/bytes.hpp"
#include "pelk/diag.hpp"
#include "pelk/wipe.hpp"
#include "py/arguments.hpp"
#include "py/class.hpp"
#include "py/error.hpp"
#include "py/object.hpp"
#include "util.hpp"

namespace pelk::python {
namespace {

// The text a key is read from. It converts as any text parameter does, but a
// str that cannot be read as UTF-8 raises a UnicodeEncodeError that quotes
// the text with every character masked but the ones it is about: the
// exception's representation quotes its whole text, which may be a key.
struct KeyText {
  std::string_view text;
};

constexpr Py_UCS4 kMask = '*';

bool is_surrogate(Py_UCS4 c) { return c >= 0xD800 && c <= 0xDFFF; }

// Raises the encoder's UnicodeEncodeError for text with each character that
// is not a surrogate masked: the same message (characters, positions,
// reason), none of the other characters.
void raise_masked_encode_error(py::Handle text) {
  const Py_ssize_t length = PyUnicode_GET_LENGTH(text.get());
  std::vector<Py_UCS4> masked(static_cast<std::size_t>(length));
  for (Py_ssize_t i = 0; i < length; ++i) {
    const Py_UCS4 c = PyUnicode_READ_CHAR(text.get(), i);
    masked[static_cast<std::size_t>(i)] = is_surrogate(c) ? c : kMask;
  }
  py::Ref masked_text = py::Ref::steal(PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, masked.data(), length));
  if (!masked_text) return;
  py::Ref encoded = py::Ref::steal(PyUnicode_AsUTF8String(masked_text.get()));
  // Only surrogates stop the encoder, and they are all kept.
  if (encoded) (void)py::raise(PyExc_UnicodeError, "text cannot be read as UTF-8");
}

}  // namespace
}  // namespace pelk::python

namespace pelk::py {

template <>
struct Parameter<python::KeyText> {
  using Stored = python::KeyText;
  static std::optional<Stored> convert(Handle object) {
    const auto text = Parameter<std::string_view>::convert(object);
    if (text) return python::KeyText{*text};
    if (PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) {
      PyErr_Clear();
      python::raise_masked_encode_error(object);
    }
    return std::nullopt;
  }
  static python::KeyText get(Stored text) { return text; }
};

}  // namespace pelk::py

namespace pelk::python {
namespace {

// Shown in place of a private key.
constexpr std::string_view kPrivateKeyRepr = "<pelk.PrivateKey: <redacted>>";
static_assert(kPrivateKeyRepr.find(diag::kRedacted) != std::string_view::npos);

void wipe(std::string& text) {
  secure_wipe({reinterpret_cast<std::uint8_t*>(text.data()), text.size()});
}

template <class P>
py::Ref key_new(PyTypeObject* type, KeyText key) {
  auto parsed = decltype(P::value)::from_str(key.text);
  if (!parsed.ok()) return raise_error(parsed.error());
  return py::make(type, P{*parsed});
}

// The key-type byte and the data bytes.
template <class P>
py::Ref key_bytes(const P& self) {
  Bytes out;
  // Room for all of it, so that no reallocation leaves a copy unwiped.
  out.reserve(1 + decltype(P::value)::kSize);
  self.value.to_bin(out);
  std::vector<std::uint8_t> raw = std::move(out).release();
  WipeOnExit wipe_raw(raw);
  return py::bytes(raw);
}

py::Ref public_key_str(const PyPublicKey& self) { return py::str(self.value.to_string()); }

py::Ref public_key_repr(const PyPublicKey& self) {
  return py::str("<pelk.PublicKey: " + self.value.to_string() + ">");
}

py::Ref private_key_str(const PyPrivateKey& self) {
  std::string text = self.value.to_string();
  py::Ref out = py::str(text);
  wipe(text);
  return out;
}

py::Ref private_key_repr(const PyPrivateKey&) { return py::str(kPrivateKeyRepr); }

py::Ref eosio_dev() {
  auto key = PrivateKey::eosio_dev();
  if (!key.ok()) return raise_error(key.error());
  return py::make(PyPrivateKey{*key});
}

}  // namespace

py::Ref PyPublicKey::create_class(py::Handle module) {
  return py::ClassBuilder<PyPublicKey>("pelk.crypto.PublicKey")
      .constructor<"PublicKey(key)", &key_new<PyPublicKey>>()
      .method<"__bytes__($self)", &key_bytes<PyPublicKey>>()
      .str<&public_key_str>()
      .repr<&public_key_repr>()
      .build(module);
}

py::Ref PyPrivateKey::create_class(py::Handle module) {
  return py::ClassBuilder<PyPrivateKey>("pelk.crypto.PrivateKey")
      .constructor<"PrivateKey(key)", &key_new<PyPrivateKey>>()
      .method<"eosio_dev()", &eosio_dev>()
      .method<"__bytes__($self)", &key_bytes<PyPrivateKey>>()
      .str<&private_key_str>()
      .repr<&private_key_repr>()
      .build(module);
}

bool exec_crypto(py::Handle module) {
  return py::Class<PyPrivateKey>::add_to(module) && py::Class<PyPublicKey>::add_to(module);
}

}  // namespace pelk::python
