#include "update_commands.hpp"

#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "chunk_base64.hpp"
#include "deskview/args.hpp"
#include "installer_name.hpp"
#include "orvel/platform/files.hpp"
#include "orvel/platform/installer_signature.hpp"
#include "orvel/platform/private_dir.hpp"
#include "orvel/platform/temp_dir.hpp"
#include "orvel/platform/unicode.hpp"
#include "orvel/settings.hpp"
#include "update_slot.hpp"

namespace orvel::shell {
namespace {

namespace args = deskview::args;
using platform::PrivateDirFault;
using platform::TrustFailure;

std::string path_text(const std::filesystem::path& path) {
  return platform::encode_utf8(platform::decode_utf8_lossy(path.native()));
}

std::string download_dir_text(const std::filesystem::path& dir,
                              const platform::PrivateDirError& error) {
  const std::string unsafe = "unsafe download directory: " + path_text(dir);
  switch (error.fault) {
    case PrivateDirFault::System:
      break;
    case PrivateDirFault::SymbolicLink:
      return unsafe + " is a symbolic link";
    case PrivateDirFault::NotDirectory:
      return unsafe + " is not a directory";
    case PrivateDirFault::ForeignOwner:
      return unsafe + " belongs to another user";
    case PrivateDirFault::OpenToOthers:
      return unsafe + " is open to group or others";
  }
  return error.system.message();
}

std::string trust_text(const platform::TrustError& error) {
  const std::string refused = "unverified installer: ";
  switch (error.failure) {
    case TrustFailure::NotSupported:
      return refused + "this system cannot check the signature of a Windows installer";
    case TrustFailure::NoPinnedKey:
      return refused + "no publisher key is built in";
    case TrustFailure::BadPinnedKey:
      return refused + "the built-in publisher key cannot be used";
    case TrustFailure::Unsigned:
      return refused + "no signature";
    case TrustFailure::BadSignature:
      return refused + "not signed by the publisher";
    case TrustFailure::OtherPublisher:
      return refused + "signed by another publisher";
    case TrustFailure::Malformed:
      return refused + "not a well-formed installer file";
    case TrustFailure::System:
      break;
  }
  return refused + error.detail;
}

void exit_after_installer_start(deskview::AppHandle app) {
  std::this_thread::sleep_for(INSTALLER_EXIT_DELAY);
  // With the event loop gone, this ends the process with 0 at once.
  app.exit(0);
}

}  // namespace

std::filesystem::path update_download_dir() {
  return platform::system_temp_dir() / "orvel-update";
}

deskview::TaskResult orvel_update_begin(deskview::Invoke& call) {
  auto decoded = args::read(call, args::State<UpdateSlot>{"slot"}, args::Text{"filename"},
                            args::OptionalU64{"total"});
  if (!decoded) return std::unexpected(decoded.error());
  auto& [slot, filename, total] = *decoded;

  const auto name = sanitize_installer_name(filename);
  if (!name) return std::unexpected("bad installer name");
  if (!installer_suffix_kind(*name)) return std::unexpected("unsupported installer kind");
  const std::filesystem::path dir = update_download_dir();
  if (auto ready = platform::ensure_private_dir(dir); !ready)
    return std::unexpected(download_dir_text(dir, ready.error()));
  std::filesystem::path path = dir / *name;
  if (auto created = platform::write_file(path, {}); !created)
    return std::unexpected(created.error().message());

  std::string reply = path_text(path);
  const std::lock_guard lock(slot->lock);
  slot->download = {std::move(path), total.value_or(0), 0};
  return reply;
}

deskview::TaskResult orvel_update_chunk(deskview::Invoke& call) {
  auto decoded = args::read(call, args::State<UpdateSlot>{"slot"}, args::TextView{"data"});
  if (!decoded) return std::unexpected(decoded.error());
  auto& [slot, data] = *decoded;
  const auto bytes = decode_chunk_base64(data);
  if (!bytes) return std::unexpected("bad base64");

  std::uint64_t received = 0, total = 0;
  {
    const std::lock_guard lock(slot->lock);
    UpdateSlot::Download& download = slot->download;
    if (!download.path) return std::unexpected("no download in progress");
    if (auto written = platform::append_file(*download.path, *bytes); !written)
      return std::unexpected(written.error().message());
    download.received += bytes->size();
    received = download.received;
    total = download.total;
  }
  deskview::OrderedJson progress;
  progress["received"] = received;
  progress["total"] = total;
  progress["percent"] = update_percent(received, total);
  call.app().emit_ordered(UPDATE_PROGRESS_EVENT, progress);
  return received;
}

deskview::TaskResult orvel_update_install(deskview::Invoke& call) {
  auto decoded = args::read(call, args::State<UpdateSlot>{"slot"});
  if (!decoded) return std::unexpected(decoded.error());
  UpdateSlot* slot = std::get<0>(*decoded);
  UpdateSlot::Download download;
  {
    const std::lock_guard lock(slot->lock);
    download = slot->download;
  }
  if (!download.path) return std::unexpected("no download in progress");
  const std::filesystem::path& path = *download.path;

  const auto size = platform::regular_file_size(path);
  if (!size || *size == 0 || *size != download.received)
    return std::unexpected("incomplete download");
  if (download.total != 0 && download.total != download.received)
    return std::unexpected("size mismatch");
  // Checked on the finished file, just before it is started; nothing unverified ever starts.
  const platform::InstallerKind kind = installer_kind(path.filename().native());
  const platform::InstallerTrust trust{.publisher = settings::INSTALLER_PUBLISHER,
                                       .signing_key = settings::INSTALLER_SIGNING_KEY};
  if (auto trusted = platform::verify_installer(path, kind, trust); !trusted)
    return std::unexpected(trust_text(trusted.error()));
  if (auto started = platform::start_installer(kind, path); !started)
    return std::unexpected("Failed to start installer: " + started.error().message());

  try {
    std::thread(exit_after_installer_start, call.app()).detach();
  } catch (const std::system_error&) {
    std::abort();  // out of resources: nothing is unwound
  }
  return path_text(path);
}

}  // namespace orvel::shell
