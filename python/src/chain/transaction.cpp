// The classes Transaction and SignedTransaction of pelk.chain.

#include <Python.h>

#include <string>
#include <utility>

#include "api.hpp"
#include "chain.hpp"
#include "convert.hpp"
#include "crypto.hpp"
#include "pelk/bytes.hpp"
#include "pelk/chain/members.hpp"
#include "py/class.hpp"
#include "py/error.hpp"
#include "py/object.hpp"
#include "time.hpp"
#include "util.hpp"

namespace pelk::python {
namespace {

// ---------------------------------------------------------------------------
// Transaction

py::Ref transaction_new(PyTypeObject* type, py::Handle tx) {
  // Python conversion errors are raised by ConvertError::raise according to their kind. For
  // example, a set inside tx converts, but bytes raise Exception. Only a failure of from_json on
  // the converted value becomes a ValueError.
  auto value = json_from_py(tx);
  if (!value.ok()) return std::move(value).error().raise();
  auto transaction = chain::Transaction::from_json(value->value());
  if (!transaction.ok()) return raise_full_message(PyExc_ValueError, transaction.error());
  return py::make(type, PyTransaction{std::move(*transaction)});
}

// The request is made with the interpreter lock held, and no code of the
// caller's runs meanwhile, so nothing else can reach the transaction.
py::Ref link(PyTransaction& self, const PyAPIClient& client) {
  // Changes self.value in place and returns None. Any failure is a RuntimeError.
  auto linked = self.value.link(client.value);
  if (!linked.ok()) return raise_full_message(PyExc_RuntimeError, linked.error());
  return py::Ref::borrow(Py_None);
}

py::Ref sign(const PyTransaction& self, const PyPrivateKey& key) {
  // self is left unchanged. Each successful call returns a new SignedTransaction, and a signing
  // failure is a ValueError.
  auto signed_transaction = self.value.sign(key.value);
  if (!signed_transaction.ok()) return raise_full_message(PyExc_ValueError, signed_transaction.error());
  return py::make(PySignedTransaction{std::move(*signed_transaction)});
}

py::Ref transaction_to_dict(const PyTransaction& self) { return to_py(self.value); }

// Each access makes a new TimePointSec object from the stored expiration.
py::Ref expiration(const PyTransaction& self) { return py::make(PyTimePointSec{self.value.expiration}); }
py::Ref ref_block_num(const PyTransaction& self) { return py::integer(self.value.ref_block_num); }
py::Ref ref_block_prefix(const PyTransaction& self) { return py::integer(self.value.ref_block_prefix); }
// max_net_usage_words and delay_sec are read through value(), while the other counters are used
// directly.
py::Ref max_net_usage_words(const PyTransaction& self) { return py::integer(self.value.max_net_usage_words.value()); }
py::Ref max_cpu_usage_ms(const PyTransaction& self) { return py::integer(self.value.max_cpu_usage_ms); }
py::Ref delay_sec(const PyTransaction& self) { return py::integer(self.value.delay_sec.value()); }
py::Ref context_free_actions(const PyTransaction& self) { return action_list(self.value.context_free_actions); }
py::Ref actions(const PyTransaction& self) { return action_list(self.value.actions); }

// (type, data) tuples of an int and bytes.
py::Ref transaction_extensions(const PyTransaction& self) {
  // Each step runs only if the previous one succeeded. A null Ref from the lambda tells list_of
  // that building the item failed. PyTuple_Pack takes its own references, so type and data still
  // release theirs.
  return py::list_of(self.value.transaction_extensions, [](const std::pair<std::uint16_t, Bytes>& extension) {
    py::Ref type = py::integer(extension.first);
    py::Ref data = type ? py::bytes(extension.second.view()) : py::Ref();
    return data ? py::Ref::steal(PyTuple_Pack(2, type.get(), data.get())) : py::Ref();
  });
}

// Its actions in their debug form; not its context-free actions.
py::Ref transaction_repr(const PyTransaction& self) {
  // Used for both str and repr, so the two give the same text.
  std::string text = "<pelk.Transaction: ";
  chain::append_debug_value(text, self.value.actions);
  return py::str(text.append(">"));
}

// ---------------------------------------------------------------------------
// SignedTransaction

py::Ref send(const PySignedTransaction& self) {
  // A failed send is a RuntimeError. A reply is converted to Python objects through to_py.
  auto reply = self.value.send();
  if (!reply.ok()) return raise_full_message(PyExc_RuntimeError, reply.error());
  return to_py(*reply);
}

py::Ref signed_to_dict(const PySignedTransaction& self) { return to_py(self.value); }

// The transaction's debug form, client and chain id included; the
// signatures are not shown.
py::Ref signed_repr(const PySignedTransaction& self) {
  return py::str("<pelk.SignedTransaction: " + self.value.transaction.debug_string() + ">");
}

}  // namespace

// str and repr are registered with the same function.
py::Ref PyTransaction::create_class(py::Handle module) {
  return py::ClassBuilder<PyTransaction>("pelk.chain.Transaction")
      .constructor<"Transaction(tx)", &transaction_new>()
      .method<"link($self, client)", &link>()
      .method<"sign($self, key)", &sign>()
      .method<"to_dict($self)", &transaction_to_dict>()
      .method<"__bytes__($self)", &value_bytes<PyTransaction>>()
      .property<"expiration", &expiration>()
      .property<"ref_block_num", &ref_block_num>()
      .property<"ref_block_prefix", &ref_block_prefix>()
      .property<"max_net_usage_words", &max_net_usage_words>()
      .property<"max_cpu_usage_ms", &max_cpu_usage_ms>()
      .property<"delay_sec", &delay_sec>()
      .property<"context_free_actions", &context_free_actions>()
      .property<"actions", &actions>()
      .property<"transaction_extensions", &transaction_extensions>()
      .str<&transaction_repr>()
      .repr<&transaction_repr>()
      .build(module);
}

// No constructor is registered here. In this document, sign is the only place that makes a
// SignedTransaction.
py::Ref PySignedTransaction::create_class(py::Handle module) {
  return py::ClassBuilder<PySignedTransaction>("pelk.chain.SignedTransaction")
      .empty_doc()
      .method<"send($self)", &send>()
      .method<"to_dict($self)", &signed_to_dict>()
      .str<&signed_repr>()
      .repr<&signed_repr>()
      .build(module);
}

}  // namespace pelk::python
