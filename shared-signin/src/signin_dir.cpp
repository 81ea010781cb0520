#include <orvel/signin/signin_dir.hpp>

#include <orvel/platform/env.hpp>
#include <orvel/platform/private_dir.hpp>
#include <orvel/platform/temp_dir.hpp>

namespace orvel::signin {

namespace {

constexpr std::uint32_t HASH_START = 0x84222325;
constexpr std::uint32_t HASH_PRIME = 0x1B3;

// Taken as the system gives it, in any encoding; only an empty value counts as unset.
std::optional<std::filesystem::path> usable(std::string_view name) {
  auto value = platform::env_get_path(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

bool named_by_the_user(const std::filesystem::path& dir) {
  const auto own = usable("ORVEL_SIGNIN_DIR");
  return own && *own == dir;
}

std::error_code code_of(const platform::PrivateDirError& error) {
  if (error.fault == platform::PrivateDirFault::System) return error.system;
  return std::make_error_code(std::errc::permission_denied);
}

// Readable by others is what older shells' default umask left; writable never is.
constexpr auto OTHERS_MAY = platform::OthersMay::Read;

}  // namespace

std::uint32_t home_hash_of(std::string_view bytes) {
  std::uint32_t h = HASH_START;
  for (unsigned char b : bytes) h = (h ^ b) * HASH_PRIME;
  return h;
}

std::uint32_t home_hash() {
  platform::EnvValue home = platform::env_get("HOME");
  return home_hash_of(home.presence == platform::EnvPresence::Present ? home.value : "");
}

std::string signin_dir_name(std::uint32_t hash) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string name(SIGNIN_DIR_PREFIX);
  for (int shift = 28; shift >= 0; shift -= 4) name += DIGITS[(hash >> shift) & 0xF];
  return name;
}

std::filesystem::path signin_dir() {
  if (auto own = usable("ORVEL_SIGNIN_DIR")) return *std::move(own);
  const std::filesystem::path base =
      usable("XDG_RUNTIME_DIR").value_or(platform::system_temp_dir());
  return base / signin_dir_name(home_hash());
}

std::expected<void, std::error_code> prepare_signin_dir(const std::filesystem::path& dir) {
  if (named_by_the_user(dir)) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return std::unexpected(ec);
    return {};
  }
  auto made = platform::ensure_private_dir(dir, OTHERS_MAY);
  if (!made) return std::unexpected(code_of(made.error()));
  return {};
}

bool signin_dir_trusted(const std::filesystem::path& dir) {
  return named_by_the_user(dir) || platform::check_private_dir(dir, OTHERS_MAY).has_value();
}

}  // namespace orvel::signin
