#include "orvel/signin/signin_context.hpp"

#include <orvel/settings.hpp>
#include <orvel/signin/device_lock.hpp>
#include <orvel/signin/signin_dir.hpp>

namespace orvel::signin {

SigninContext make_signin_context(std::filesystem::path state_dir) {
  auto vault_key = shared_vault_key();
  auto http = signin_http_client();
  return SigninContext{std::move(vault_key), std::move(state_dir), DEVICE_LOCK_TIMEOUT,
                       std::move(http), std::string(settings::SIGNIN_BASE_URL)};
}

SigninContext make_signin_context() {
  return make_signin_context(signin_dir());
}

}  // namespace orvel::signin
