// Resources: objects that the framework holds for a page (images, menus and their items), known
// to the page by a numeric id. Ids start at 1 and are never given out twice in a run, so a
// closed id cannot come to mean another object.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "deskview/app.hpp"
#include "deskview/invoke.hpp"

namespace deskview::detail {

using ResourceId = std::uint64_t;

class Resource {
 public:
  virtual ~Resource() = default;
};

class ResourceTable {
 public:
  ResourceId add(std::shared_ptr<Resource> resource);
  // Puts a resource back under the id it had (a closed menu item that a menu still holds).
  void restore(ResourceId id, std::shared_ptr<Resource> resource);
  [[nodiscard]] std::shared_ptr<Resource> get(ResourceId id) const;
  // Drops the table's hold; false when no resource has that id.
  bool close(ResourceId id);

 private:
  mutable std::mutex mutex_;
  std::map<ResourceId, std::shared_ptr<Resource>> resources_;
  ResourceId next_ = 1;
};

// The application's table, made on first use.
[[nodiscard]] ResourceTable& resources(const AppHandle& app);

[[nodiscard]] std::string resource_not_found(ResourceId id);
[[nodiscard]] std::string resource_not_a(ResourceId id, std::string_view kind);

// The resource of type T whose id is at `key`; `kind` names T in the error ("an image").
template <class T>
std::expected<std::shared_ptr<T>, std::string> resource_arg(const Invoke& call,
                                                            std::string_view key,
                                                            std::string_view kind);

// The argument spec of a resource for args::read.
template <class T>
struct ResourceOf {
  std::string_view key;
  std::string_view kind;
};
template <class T>
auto decode(const Invoke& call, ResourceOf<T> spec) {
  return resource_arg<T>(call, spec.key, spec.kind);
}

}  // namespace deskview::detail

#include "deskview/args.hpp"

template <class T>
std::expected<std::shared_ptr<T>, std::string> deskview::detail::resource_arg(
    const Invoke& call, std::string_view key, std::string_view kind) {
  auto id = args::u64(call, key);
  if (!id) return std::unexpected(id.error());
  auto any = resources(call.app()).get(*id);
  if (!any) return std::unexpected(resource_not_found(*id));
  auto typed = std::dynamic_pointer_cast<T>(any);
  if (!typed) return std::unexpected(resource_not_a(*id, kind));
  return typed;
}
