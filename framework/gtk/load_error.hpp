// The engine's reasons for a failed navigation, read into the framework's LoadFailure.
#pragma once

#include <gio/gio.h>

#include "deskview/window.hpp"

namespace deskview::gtk {

// A failure reported by "load-failed".
[[nodiscard]] LoadFailure load_failure(const char* uri, const GError* error);
// A failure reported by "load-failed-with-tls-errors", by the certificate's flags.
[[nodiscard]] LoadFailure tls_load_failure(const char* uri, GTlsCertificateFlags errors);

}  // namespace deskview::gtk
