/*
 * Verifies a detached OpenPGP signature through GPGME, with a keyring that starts empty and
 * receives only the pinned key. verify_detached makes a TempHome, binds a context to it with
 * context_in, and lets import_pinned load the key and return the accepted fingerprints. The signed
 * data is then pulled through the read_signed callback, and each signature found must be good and
 * lead back to one of those fingerprints. The home is declared before the context, so the context
 * is released before its directory is removed.
 */
#include "openpgp_verify.hpp"

#include <gpgme.h>
#include <stdlib.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>

#include "orvel/platform/c_owner.hpp"
#include "orvel/platform/files.hpp"
#include "orvel/platform/temp_dir.hpp"

namespace orvel::platform::posix {
namespace {

using Context = Owned<gpgme_context, gpgme_release>;
using Data = Owned<gpgme_data, gpgme_data_release>;
using Key = Owned<_gpgme_key, gpgme_key_unref>;

std::unexpected<TrustError> failure(TrustFailure what, std::string detail = {}) {
  return std::unexpected(TrustError{what, std::move(detail)});
}

std::unexpected<TrustError> gpg_failure(TrustFailure what, gpgme_error_t err) {
  return failure(what, gpgme_strerror(err));
}

// A GnuPG home for one verification: made 0700 by mkdtemp, removed with its content. Checking
// public-key signatures needs no agent, so none is started (it would outlive the home).
class TempHome {
 public:
  TempHome() {
    std::string pattern = (system_temp_dir() / "orvel-gnupg-XXXXXX").string();
    // On failure path_ stays empty; context_in takes an empty path as "no home" and reports it,
    // because a constructor without exceptions cannot.
    if (::mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    if (!write_file(path_ / "gpg.conf", "no-autostart\n")) {
      std::error_code ignored;
      std::filesystem::remove_all(path_, ignored);
      path_.clear();
    }
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;
  ~TempHome() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The system's own gpg: one found through PATH could say anything about a signature. (The
// library still finds gpgconf through PATH when first used; without it every check fails.)
constexpr const char* GPG_PROGRAM = "/usr/bin/gpg";

// The library wants its version check once before anything else.
void library_ready() {
  static const bool ready = gpgme_check_version(nullptr) != nullptr;
  (void)ready;
}

// Carries the reader into the C callback and brings back whether it failed, so that
// verify_detached can tell unreadable content from a bad signature.
struct ReaderState {
  const SignedReader* read;
  bool failed = false;
};

ssize_t read_signed(void* handle, void* buffer, size_t size) {
  auto* state = static_cast<ReaderState*>(handle);
  const ssize_t n = (*state->read)(static_cast<char*>(buffer), size);
  if (n < 0) {
    state->failed = true;
    errno = EIO;
  }
  return n;
}

std::expected<Context, TrustError> context_in(const TempHome& home) {
  library_ready();
  if (home.path().empty()) return failure(TrustFailure::System, "cannot make a GnuPG home");
  gpgme_ctx_t raw = nullptr;
  if (const gpgme_error_t err = gpgme_new(&raw); err) return gpg_failure(TrustFailure::System, err);
  Context ctx(raw);
  gpgme_error_t err = gpgme_set_protocol(ctx.get(), GPGME_PROTOCOL_OpenPGP);
  if (!err) {
    // Set on this context alone, so the home directory does not affect other users of the library
    // in the process.
    err = gpgme_ctx_set_engine_info(ctx.get(), GPGME_PROTOCOL_OpenPGP, GPG_PROGRAM,
                                    home.path().c_str());
  }
  if (err) return gpg_failure(TrustFailure::System, err);
  gpgme_set_offline(ctx.get(), 1);  // never fetch a key from anywhere
  return ctx;
}

// Imports the pinned key; gives the fingerprints of its primary keys.
std::expected<std::set<std::string>, TrustError> import_pinned(gpgme_ctx_t ctx,
                                                               std::string_view pinned_key) {
  gpgme_data_t raw = nullptr;
  // The last argument, 0, means the bytes are not copied, so pinned_key must stay alive as long as
  // `key`.
  if (gpgme_error_t err = gpgme_data_new_from_mem(&raw, pinned_key.data(), pinned_key.size(), 0))
    return gpg_failure(TrustFailure::System, err);
  const Data key(raw);
  if (gpgme_error_t err = gpgme_op_import(ctx, key.get()))
    return gpg_failure(TrustFailure::BadPinnedKey, err);
  std::set<std::string> fingerprints;
  if (gpgme_import_result_t result = gpgme_op_import_result(ctx)) {
    for (gpgme_import_status_t s = result->imports; s != nullptr; s = s->next) {
      // Entries with an error are passed over. The result belongs to the context, so the
      // fingerprints are copied into the set. If the pinned text holds two keys that import well,
      // a signature by either is accepted.
      if (s->result == GPG_ERR_NO_ERROR && s->fpr != nullptr) fingerprints.insert(s->fpr);
    }
  }
  // An import can return without an error and still list no usable key; stopping here blames the
  // pinned key rather than the signature.
  if (fingerprints.empty()) return failure(TrustFailure::BadPinnedKey);
  return fingerprints;
}

}  // namespace

std::expected<void, TrustError> verify_detached(std::string_view pinned_key,
                                                std::string_view signature,
                                                const SignedReader& signed_data) {
  if (pinned_key.empty()) return failure(TrustFailure::NoPinnedKey);
  if (signature.empty()) return failure(TrustFailure::Unsigned);
  const TempHome home;
  auto ctx = context_in(home);
  if (!ctx) return std::unexpected(ctx.error());
  auto pinned = import_pinned(ctx->get(), pinned_key);
  if (!pinned) return std::unexpected(pinned.error());

  gpgme_data_t raw = nullptr;
  if (gpgme_error_t err = gpgme_data_new_from_mem(&raw, signature.data(), signature.size(), 0))
    return gpg_failure(TrustFailure::System, err);
  const Data sig(raw);
  ReaderState state{&signed_data};
  // Only a read function is given, so the data is consumed once, front to back. The library keeps
  // pointers to `callbacks` and `state`, so both are declared before `text` and outlive it.
  gpgme_data_cbs callbacks{read_signed, nullptr, nullptr, nullptr};
  if (gpgme_error_t err = gpgme_data_new_from_cbs(&raw, &callbacks, &state))
    return gpg_failure(TrustFailure::System, err);
  const Data text(raw);

  const gpgme_error_t err = gpgme_op_verify(ctx->get(), sig.get(), text.get(), nullptr);
  // Tested before `err`, because a reader that broke off can also make the verification itself
  // fail, and Malformed is the more exact answer.
  if (state.failed) return failure(TrustFailure::Malformed, "the signed content cannot be read");
  if (err) return gpg_failure(TrustFailure::BadSignature, err);
  gpgme_verify_result_t result = gpgme_op_verify_result(ctx->get());
  // With an empty list the loop below would run zero times and the function would report success.
  if (result == nullptr || result->signatures == nullptr)
    return failure(TrustFailure::BadSignature);
  // Every signature must be good, and made by the pinned key.
  for (gpgme_signature_t s = result->signatures; s != nullptr; s = s->next) {
    if (gpgme_err_code(s->status) != GPG_ERR_NO_ERROR)
      return gpg_failure(TrustFailure::BadSignature, s->status);
    // Only a red summary is refused; green is not demanded, since a key just imported into a new
    // home has no trust assigned. The fingerprint comparison below decides whose signature it is.
    if ((s->summary & GPGME_SIGSUM_RED) != 0 || s->wrong_key_usage || s->fpr == nullptr)
      return failure(TrustFailure::BadSignature);
    gpgme_key_t found = nullptr;
    // s->fpr can name a signing subkey, while the pinned set holds primary fingerprints. If subkey
    // B of primary A signed, looking up B gives the key whose own fpr is A, and A is what gets
    // compared.
    if (gpgme_get_key(ctx->get(), s->fpr, &found, 0) != 0 || found == nullptr)
      return failure(TrustFailure::BadSignature);
    const Key signer(found);
    if (signer->fpr == nullptr || !pinned->contains(signer->fpr))
      return failure(TrustFailure::BadSignature);
  }
  return {};
}

}  // namespace orvel::platform::posix
