/*
 * Loads libcurl at run time, fills a table with the functions the HTTP client calls and runs
 * libcurl's global initialisation before a caller gets the table. curl_api() keeps the outcome in
 * a function-local static, so concurrent first callers wait for one load, and a failure is
 * remembered rather than tried again.
 */
#include "curl_api.hpp"

#include <optional>
#include <type_traits>

#include <orvel/platform/shared_library.hpp>

namespace orvel::signin {

namespace {

struct LoadedCurl {
  platform::SharedLibrary library;
  CurlApi api;
};

// F is deduced from the slot, so the symbol gets the signature that the libcurl header declares. A
// missing symbol gives false, which ends the && chain in load_curl.
template <class F>
bool find(const platform::SharedLibrary& library, const char* name, F*& slot) {
  slot = library.function<F>(name);
  return slot != nullptr;
}

std::optional<LoadedCurl> load_curl() {
  auto library = platform::SharedLibrary::open(ORVEL_CURL_LIBRARY);
  if (!library) return std::nullopt;
  CurlApi api{};
  using GlobalInit = std::remove_pointer_t<decltype(&::curl_global_init)>;
  GlobalInit* global_init = nullptr;
  const bool complete = find(*library, "curl_global_init", global_init) &&
                        find(*library, "curl_easy_init", api.easy_init) &&
                        find(*library, "curl_easy_duphandle", api.easy_duphandle) &&
                        find(*library, "curl_easy_setopt", api.easy_setopt) &&
                        find(*library, "curl_easy_cleanup", api.easy_cleanup) &&
                        find(*library, "curl_multi_init", api.multi_init) &&
                        find(*library, "curl_multi_add_handle", api.multi_add_handle) &&
                        find(*library, "curl_multi_remove_handle", api.multi_remove_handle) &&
                        find(*library, "curl_multi_perform", api.multi_perform) &&
                        find(*library, "curl_multi_info_read", api.multi_info_read) &&
                        find(*library, "curl_multi_poll", api.multi_poll) &&
                        find(*library, "curl_multi_cleanup", api.multi_cleanup) &&
                        find(*library, "curl_slist_append", api.slist_append) &&
                        find(*library, "curl_slist_free_all", api.slist_free_all);
  // `complete` is tested first, as global_init is null when its lookup failed. The initialisation
  // has to precede the other libcurl calls, so no table is returned without it.
  if (!complete || global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return std::nullopt;
  return LoadedCurl{*std::move(library), api};
}

}  // namespace

const CurlApi* curl_api() {
  // Once per process; the library is never cleaned up, as handles may live until exit.
  static const std::optional<LoadedCurl> loaded = load_curl();
  return loaded ? &loaded->api : nullptr;
}

}  // namespace orvel::signin
