#include "signin/switches.hpp"
#include "orvel/platform/error_line.hpp"

#include <cstdio>
#include <string>
#include <string_view>

#include <orvel/signin/operations.hpp>
#include <orvel/signin/signin_context.hpp>
#include <orvel/signin/vault.hpp>

namespace orvel::shell {

namespace {

// Standard output carries only the switches' answers.
void write_answer(std::string line) {
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int run_signin_switch(SigninSwitch which) {
  if (which == SigninSwitch::None) return 0;

  if (which == SigninSwitch::State) {
    // Only the vault key: no lock, no HTTP client. A vault that cannot be read counts as
    // signed out.
    const auto record = signin::read_shared_record(signin::shared_vault_key());
    const bool signed_in = record.has_value() && record->has_value();
    write_answer(std::string("shared sign-in: ") + (signed_in ? "signed in" : "signed out"));
    return 0;
  }

  // Released once the answer is written.
  const auto context = signin::make_signin_context();
  const auto signed_out = signin::sign_out_shared(context);
  if (!signed_out) {
    platform::write_error_line("shared sign-in: sign-out failed (" +
                               std::string(signin::signin_failure_code(signed_out.error())) + ")");
    return 2;
  }
  write_answer(std::string("shared sign-in: signed out (") +
               (*signed_out ? "record removed" : "no record") + ")");
  return 0;
}

}  // namespace orvel::shell
