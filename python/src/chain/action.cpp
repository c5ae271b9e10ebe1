// The class Action of pelk.chain.

#include <Python.h>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "abi.hpp"
#include "chain.hpp"
#include "convert.hpp"
#include "pelk/bytes.hpp"
#include "py/class.hpp"
#include "py/error.hpp"
#include "py/object.hpp"
#include "util.hpp"

namespace pelk::python {
namespace {

constexpr char kNotAuthorization[] = "invalid value for PermissionLevel: 23";

// One level (a PermissionLevel or a pair of texts) stands alone, whatever
// went wrong reading it; else a list of levels, each raising its own error.
std::optional<std::vector<chain::PermissionLevel>> authorization_from_py(py::Handle authorization) {
  const auto level = level_of_shape(authorization);
  if (level) return std::vector{*level};
  if (level.raised()) PyErr_Clear();
  if (!PyList_Check(authorization.get())) {
    (void)py::raise(PyExc_ValueError, kNotAuthorization);
    return std::nullopt;
  }
  std::vector<chain::PermissionLevel> levels;
  for (Py_ssize_t i = 0; i < PyList_GET_SIZE(authorization.get()); ++i) {
    // The message for an item of another shape quotes its str(), whose code
    // may empty the list: the item is held while it is read.
    const py::Ref item = py::Ref::borrow(PyList_GET_ITEM(authorization.get(), i));
    auto level = permission_level_from_py(item);
    if (!level) return std::nullopt;
    levels.push_back(*level);
  }
  return levels;
}

// The authorization first, then the data (converted before the names are
// parsed, unless it is bytes), then the names.
py::Ref action_new(PyTypeObject* type, std::string_view account, std::string_view name, py::Handle authorization,
                   py::Handle data) {
  auto levels = authorization_from_py(authorization);
  if (!levels) return {};

  std::optional<BorrowedJson> value;
  if (!PyBytes_Check(data.get())) {
    auto converted = json_from_py(data);
    if (!converted.ok()) return std::move(converted).error().raise();
    value.emplace(std::move(*converted));
  }
  const auto account_name = parse_name(account);
  if (!account_name) return {};
  const auto action_name = parse_name(name);
  if (!action_name) return {};

  chain::Action action{*account_name, *action_name, std::move(*levels), {}};
  if (!value) {
    action.data = Bytes(py::bytes_view(data));
    return py::make(type, PyAction{std::move(action)});
  }
  auto encoded = std::move(action).with_data(value->value());
  if (!encoded.ok()) return raise_error(encoded.error());
  return py::make(type, PyAction{std::move(*encoded)});
}

py::Ref account(const PyAction& self) { return py::str(self.value.account.text()); }
py::Ref name(const PyAction& self) { return py::str(self.value.name.text()); }
py::Ref data(const PyAction& self) { return py::bytes(self.value.data.view()); }

py::Ref authorization(const PyAction& self) {
  return py::list_of(self.value.authorization,
                     [](const chain::PermissionLevel& level) { return py::make(PyPermissionLevel{level}); });
}

// A decoding's result as a Python object, or its ABIError raised.
py::Ref decoded_to_py(Result<json::Value, abi::ABIError> decoded) {
  if (!decoded.ok()) return raise_error(decoded.error());
  return to_py(*decoded);
}

py::Ref decoded(const PyAction& self) { return decoded_to_py(self.value.to_json()); }
py::Ref decode_data(const PyAction& self) { return decoded_to_py(self.value.decode_data()); }
py::Ref decode_data_with_abi(const PyAction& self, const PyABI& abi) {
  return decoded_to_py(self.value.decode_data_with_abi(abi.value));
}

py::Ref to_dict(const PyAction& self) { return to_py(self.value); }

py::Ref action_repr(const PyAction& self) {
  const chain::Action& action = self.value;
  std::string text = "<pelk.Action: ";
  text.append(action.account.text()).append("::").append(action.name.text()).append("(...) ");
  text.append(chain::authorization_list_string(action.authorization)).append(">");
  return py::str(text);
}

// A dict is compared with the action's dict form: to_dict() when its "data"
// is a text, else decoded(); an action that cannot be decoded equals no
// such dict.
py::Ref equals_dict(const chain::Action& action, py::Handle dict) {
  const auto data_item = py::dict_item(dict, "data");
  if (data_item.raised()) return {};
  py::Ref mine;
  if (data_item && PyUnicode_Check(data_item->get())) {
    mine = to_py(action);
  } else {
    auto json = action.to_json();
    if (!json.ok()) return py::boolean(false);
    mine = to_py(*json);
  }
  if (!mine) return {};
  const int equal = PyObject_RichCompareBool(mine.get(), dict.get(), Py_EQ);
  if (equal < 0) return {};
  return py::boolean(equal == 1);
}

py::Ref action_equals(const PyAction& self, py::Handle other) {
  if (PyDict_Check(other.get())) return equals_dict(self.value, other);
  if (py::Class<PyAction>::check(other)) return py::boolean(self.value == py::value_of<PyAction>(other.get()).value);
  return py::boolean(false);
}

}  // namespace

py::Ref action_list(const std::vector<chain::Action>& actions) {
  return py::list_of(actions, [](const chain::Action& action) { return py::make(PyAction{action}); });
}

py::Ref PyAction::create_class(py::Handle module) {
  return py::ClassBuilder<PyAction>("pelk.chain.Action")
      .constructor<"Action(account, name, authorization, data)", &action_new>()
      .method<"decoded($self)", &decoded>()
      .method<"decode_data($self)", &decode_data>()
      .method<"decode_data_with_abi($self, abi)", &decode_data_with_abi>()
      .method<"to_dict($self)", &to_dict>()
      .method<"__bytes__($self)", &value_bytes<PyAction>>()
      .property<"account", &account>()
      .property<"name", &name>()
      .property<"authorization", &authorization>()
      .property<"data", &data>()
      .str<&action_repr>()
      .repr<&action_repr>()
      .equality<&action_equals>()
      .build(module);
}

}  // namespace pelk::python
