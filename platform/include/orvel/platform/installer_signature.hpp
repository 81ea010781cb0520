// Installers: whether a downloaded file carries its publisher's signature, and how it is started.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "orvel/platform/process.hpp"

namespace orvel::platform {

enum class InstallerKind {
  WindowsSetup,  // ".exe", ".msi": the platform's code-signature trust check
  AppImage,      // an ELF with an embedded OpenPGP signature
  OpenWith,      // a .deb with a `_gpgorigin` member, handed to the desktop's opener
};

struct InstallerTrust {
  // Subject of the code-signing certificate a Windows installer must carry.
  std::string_view publisher;
  // The publisher's armoured OpenPGP public key; empty when the build pins none.
  std::string_view signing_key;
};

enum class TrustFailure {
  NotSupported,    // this system has no trust check for the kind
  NoPinnedKey,     // the build pins no publisher key
  BadPinnedKey,    // the pinned key is not a usable OpenPGP public key
  Unsigned,        // the file holds no signature where its format keeps one
  BadSignature,    // the signature does not verify (another key, a changed file, broken data)
  OtherPublisher,  // a valid signature of someone else (Windows)
  Malformed,       // not a well-formed file of its kind
  System,          // the file or the verifier failed; `detail` says how
};

struct TrustError {
  TrustFailure failure = TrustFailure::System;
  std::string detail;  // the system's or the verifier's text, when there is one
};

// Verifies the file at `path` as an installer of `kind` by the publisher of `trust`. A signature
// is checked against the pinned key alone, never against a key the file carries.
[[nodiscard]] std::expected<void, TrustError> verify_installer(const std::filesystem::path& path,
                                                               InstallerKind kind,
                                                               const InstallerTrust& trust);

// How an installer of `kind` is started: standard output and error to the null device, standard
// input inherited, the arguments as separate arguments.
[[nodiscard]] ProcessSpec installer_start(InstallerKind kind, const std::filesystem::path& path);

// Starts the installer as installer_start() says and releases it. An AppImage is made executable
// for this user first.
[[nodiscard]] std::expected<void, std::error_code> start_installer(
    InstallerKind kind, const std::filesystem::path& path);

}  // namespace orvel::platform
