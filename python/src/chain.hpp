#pragma once
// The submodule pelk.chain: the classes PermissionLevel, Action, Transaction
// and SignedTransaction and the function push_action (python/src/chain/).

#include <optional>
#include <vector>

#include "pelk/chain/action.hpp"
#include "pelk/chain/permission_level.hpp"
#include "pelk/chain/signed_transaction.hpp"
#include "pelk/chain/transaction.hpp"
#include "py/read.hpp"
#include "py/ref.hpp"

namespace pelk::python {

struct PyPermissionLevel {
  chain::PermissionLevel value;
  static py::Ref create_class(py::Handle module);
};

struct PyAction {
  chain::Action value;
  static py::Ref create_class(py::Handle module);
};

// Changed by link, the one method of the module that changes its object.
struct PyTransaction {
  chain::Transaction value;
  static py::Ref create_class(py::Handle module);
};

// Made only by Transaction.sign.
struct PySignedTransaction {
  chain::SignedTransaction value;
  static py::Ref create_class(py::Handle module);
};

// other as a permission level when it has the shape of one: a
// PermissionLevel, or a tuple (or subclass) of exactly two str. Mismatch for
// any other shape; raises when a pair's text is no name (ValueError) or
// cannot be read.
py::Read<chain::PermissionLevel> level_of_shape(py::Handle other);

// PermissionLevel.from_py: level_of_shape, and for any other shape ValueError
// "Cannot create PermissionLevel from object: {object} [{type}]". The message
// runs str(other), code of the caller's that may drop other from its
// container: the caller holds other meanwhile.
std::optional<chain::PermissionLevel> permission_level_from_py(py::Handle other);

// A new list of new Action objects, copies of actions in order.
py::Ref action_list(const std::vector<chain::Action>& actions);

// The submodule's exec step: adds PermissionLevel, Action, push_action,
// Transaction, SignedTransaction.
bool exec_chain(py::Handle module);

}  // namespace pelk::python
