#include "group_resources.hpp"

#include "group_common.hpp"

namespace deskview::detail {
ResourceId ResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  const ResourceId id = next_++;
  resources_.emplace(id, std::move(resource));
  return id;
}

void ResourceTable::restore(ResourceId id, std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  resources_.try_emplace(id, std::move(resource));
}

std::shared_ptr<Resource> ResourceTable::get(ResourceId id) const {
  std::lock_guard lock(mutex_);
  auto it = resources_.find(id);
  return it == resources_.end() ? nullptr : it->second;
}

bool ResourceTable::close(ResourceId id) {
  std::shared_ptr<Resource> dropped;  // released outside the lock: its destructor may be heavy
  std::lock_guard lock(mutex_);
  auto it = resources_.find(id);
  if (it == resources_.end()) return false;
  dropped = std::move(it->second);
  resources_.erase(it);
  return true;
}

ResourceTable& resources(const AppHandle& app) {
  return app_slot<ResourceTable>(app);
}

std::string resource_not_found(ResourceId id) {
  return "resource " + std::to_string(id) + " not found";
}

std::string resource_not_a(ResourceId id, std::string_view kind) {
  return "resource " + std::to_string(id) + " is not " + std::string(kind);
}

CommandGroup resources_group() {
  return table_group("resources", {{"close", [](Invoke& call) -> TaskResult {
                                      auto id = args::u64(call, "rid");
                                      if (!id) return std::unexpected(id.error());
                                      if (!resources(call.app()).close(*id))
                                        return std::unexpected(resource_not_found(*id));
                                      return nullptr;
                                    }}});
}

}  // namespace deskview::detail
