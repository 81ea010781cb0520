// The page API script, injected first into every top-level document. It defines
// `window.__DESKVIEW__` (core.invoke, event.listen / emit / emitTo) and keeps the invoke key in
// its closure. The text holds the key placeholder; the builder fills in each run's key.
#pragma once

#include <string>
#include <string_view>

namespace deskview {

[[nodiscard]] std::string_view page_api_script();

// `script` with its key placeholder replaced by `key` as a script string literal.
[[nodiscard]] std::string with_invoke_key(std::string_view script, std::string_view key);

}  // namespace deskview
