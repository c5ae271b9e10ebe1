// The function push_action of pelk.chain, and the submodule's exec step.

#include <Python.h>

#include <optional>
#include <string_view>

#include "api.hpp"
#include "chain.hpp"
#include "convert.hpp"
#include "crypto.hpp"
#include "pelk/chain/push.hpp"
#include "py/class.hpp"
#include "py/module.hpp"
#include "util.hpp"

namespace pelk::python {
namespace {

// The arguments are converted before any name is parsed; a failure of the
// push itself is a ValueError, unlike those of link and send.
py::Ref push_action(const PyAPIClient& client, std::string_view actor, const PyPrivateKey& signing_key,
                    std::string_view contract, std::string_view action, py::Handle args) {
  auto value = json_from_py(args);
  if (!value.ok()) return std::move(value).error().raise();
  auto shared_client = client.value;
  const auto actor_name = parse_name(actor);
  if (!actor_name) return {};
  const auto contract_name = parse_name(contract);
  if (!contract_name) return {};
  const auto action_name = parse_name(action);
  if (!action_name) return {};
  auto pushed = chain::push_action(std::move(shared_client), *actor_name, signing_key.value, *contract_name,
                                   *action_name, value->value());
  if (!pushed.ok()) return raise_full_message(PyExc_ValueError, pushed.error());
  return py::Ref::borrow(Py_None);
}

}  // namespace

bool exec_chain(py::Handle module) {
  constexpr auto push_action_signature = py::Text("push_action(client, actor, signing_key, contract, action, args)");
  return py::Class<PyPermissionLevel>::add_to(module) && py::Class<PyAction>::add_to(module) &&
         py::add_function<push_action_signature, &push_action>(module, "pelk.chain") &&
         py::Class<PyTransaction>::add_to(module) && py::Class<PySignedTransaction>::add_to(module);
}

}  // namespace pelk::python
