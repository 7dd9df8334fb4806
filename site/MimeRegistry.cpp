#include "site/MimeRegistry.h"

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "site/MimeTable.h"
#include "platform/AsciiCase.h"

namespace velto {

namespace {

using Registry = std::unordered_map<std::string, std::string>;

Registry ReadRegistry(const std::string& path) {
  Registry registry;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string type;
    std::string extension;
    if (!(words >> type) || type.size() > kMaxMimeTypeLength) continue;
    while (words >> extension) registry.emplace(AsciiLower(extension), type);  // the first line naming it wins
  }
  return registry;
}

// The loops' threads and the workers look the registry up on every file; only the first
// lookup after a change of path takes the lock and reads the file. Replaced
// registries stay alive until exit, as a reader may still hold one.
struct RegistryState {
  std::mutex lock;
  std::string path = "/etc/mime.types";
  std::vector<std::unique_ptr<const Registry>> loaded;
  std::atomic<const Registry*> current{nullptr};
};

RegistryState& State() {
  static RegistryState state;
  return state;
}

const Registry& CurrentRegistry() {
  RegistryState& state = State();
  const Registry* registry = state.current.load(std::memory_order_acquire);
  if (registry) return *registry;
  std::lock_guard guard(state.lock);
  registry = state.current.load(std::memory_order_acquire);
  if (!registry) {
    state.loaded.push_back(std::make_unique<const Registry>(ReadRegistry(state.path)));
    registry = state.loaded.back().get();
    state.current.store(registry, std::memory_order_release);
  }
  return *registry;
}

}  // namespace

void SetMimeRegistryPath(const std::string& path) {
  RegistryState& state = State();
  std::lock_guard guard(state.lock);
  state.path = path;
  state.current.store(nullptr, std::memory_order_release);
}

bool LookupRegisteredType(const std::string& extensionWithDot, std::string& type) {
  if (extensionWithDot.size() < 2 || extensionWithDot[0] != '.') return false;
  const Registry& registry = CurrentRegistry();
  auto found = registry.find(AsciiLower(extensionWithDot.substr(1)));
  if (found == registry.end()) return false;
  type = found->second;
  return true;
}

}  // namespace velto
