// What every sign-in operation works with. Each operation builds its own and drops it when it
// ends, so no two operations share an HTTP client.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include <orvel/signin/http_client.hpp>
#include <orvel/signin/vault.hpp>

namespace orvel::signin {

struct SigninContext {
  VaultKey vault_key;
  std::filesystem::path state_dir;
  std::chrono::milliseconds lock_timeout;
  HttpClient http;
  // The origin of the sign-in calls: SIGNIN_BASE_URL, a compiled-in setting. Tests point a
  // context of their own at a local server.
  std::string base_url;
};

// The state directory from `signin_dir`, the shared vault key, a fresh HTTP client, the device
// lock's time-out and SIGNIN_BASE_URL.
[[nodiscard]] SigninContext make_signin_context();
// The same with a state directory the caller has computed.
[[nodiscard]] SigninContext make_signin_context(std::filesystem::path state_dir);

}  // namespace orvel::signin
