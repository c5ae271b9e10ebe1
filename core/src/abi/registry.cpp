#include "pelk/abi/registry.hpp"

#include <cassert>
#include <mutex>
#include <string>
#include <unordered_map>

#include "pelk/abi/builtin.hpp"

namespace pelk::abi {
namespace {

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

class Registry {
 public:
  Registry() {
    for (const BuiltinAbi& builtin : builtin_abis()) {
      auto abi = ABI::from_str(builtin.text);
      // The documents are part of the library, and its tests build each one.
      assert(abi.ok());
      if (abi.ok()) abis_.emplace(std::string(builtin.key), std::make_shared<const ABI>(std::move(abi).value()));
    }
  }

  std::shared_ptr<const ABI> find(std::string_view name) const {
    const std::lock_guard lock(mutex_);
    const auto found = abis_.find(name);
    return found != abis_.end() ? found->second : nullptr;
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const ABI>, StringHash, std::equal_to<>> abis_;
};

}  // namespace

Result<std::shared_ptr<const ABI>, ABIError> get_abi(std::string_view name) {
  // Built by the first caller; callers arriving meanwhile wait for it.
  static const Registry registry;
  if (auto abi = registry.find(name)) return abi;
  return fail(ABIError::unknown_abi(name));
}

}  // namespace pelk::abi
