// The engine's failures of a navigation as the framework's error status.
#include "load_error.hpp"

#include <gtest/gtest.h>

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

namespace deskview::gtk {
namespace {

using enum WebErrorStatus;

// Each row makes a real GError and checks the status, cancelled flag, URI and code that
// load_failure returns. Domain and code decide together: within WEBKIT_NETWORK_ERROR, CANCELLED
// gives OperationCanceled with cancelled set, while FAILED gives Unknown without it.
TEST(LoadError, EngineErrorsMapToTheirStatus) {
  struct Case {
    GQuark domain;
    // Code numbers repeat across GError domains, so a code means something only beside its domain.
    int code;
    WebErrorStatus status;
    // True in just the rows whose status is OperationCanceled.
    bool cancelled;
  };
  const Case cases[] = {
      // Seen on WebKitGTK 2.50: an unknown host, a refused connection, a replaced navigation.
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, HostNameNotResolved, false},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, HostNameNotResolved, false},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, CannotConnect, false},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, OperationCanceled, true},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, Timeout, false},
      {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, ServerUnreachable, false},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, Disconnected, false},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, ConnectionReset, false},
      {G_IO_ERROR, G_IO_ERROR_CANCELLED, OperationCanceled, true},
      {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, CertificateIsInvalid, false},
      {G_TLS_ERROR, G_TLS_ERROR_CERTIFICATE_REQUIRED, ClientCertificateContainsErrors, false},
      {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_PARSING, ErrorHttpInvalidServerResponse, false},
      {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS, RedirectFailed, false},
      // A download, or a navigation a policy decision stopped: no failure of the page.
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE,
       OperationCanceled, true},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE, OperationCanceled, true},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT, CannotConnect, false},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED, Unknown, false},
      {G_IO_ERROR, G_IO_ERROR_FAILED, Unknown, false},
  };
  for (const Case& c : cases) {
    // The text is the same in every row, so no status can come from reading the message.
    GError* error = g_error_new_literal(c.domain, c.code, "m");
    const LoadFailure f = load_failure("https://a.test/", error);
    // Freed before the checks, so the failure must not keep pointers into the error.
    g_error_free(error);
    EXPECT_EQ(f.status, c.status) << g_quark_to_string(c.domain) << " " << c.code;
    EXPECT_EQ(f.cancelled, c.cancelled) << g_quark_to_string(c.domain) << " " << c.code;
    EXPECT_EQ(f.uri, "https://a.test/");
    EXPECT_EQ(f.code, c.code);
  }
  // Both pointers may be null: the call must not dereference them, and the status falls back to
  // Unknown.
  EXPECT_EQ(load_failure(nullptr, nullptr).status, Unknown);
}

// GIO can report several flags at once, but a failure has one status, so the order of precedence
// matters. A wrong host name wins over an unknown CA, and EXPIRED with REVOKED gives
// CertificateExpired. No flag at all is still a failure, CertificateIsInvalid.
TEST(LoadError, CertificateFlagsDecideInOrder) {
  struct Case {
    // Unsigned rather than the enum, so that a row can hold an OR of flags or 0; the call casts it
    // back.
    unsigned flags;
    WebErrorStatus status;
  };
  const Case cases[] = {
      {G_TLS_CERTIFICATE_BAD_IDENTITY, CertificateCommonNameIsIncorrect},
      {G_TLS_CERTIFICATE_EXPIRED, CertificateExpired},
      {G_TLS_CERTIFICATE_REVOKED, CertificateRevoked},
      {G_TLS_CERTIFICATE_UNKNOWN_CA, CertificateIsInvalid},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, CertificateIsInvalid},
      {G_TLS_CERTIFICATE_INSECURE, CertificateIsInvalid},
      {G_TLS_CERTIFICATE_UNKNOWN_CA | G_TLS_CERTIFICATE_BAD_IDENTITY,
       CertificateCommonNameIsIncorrect},
      {G_TLS_CERTIFICATE_EXPIRED | G_TLS_CERTIFICATE_REVOKED, CertificateExpired},
      {0, CertificateIsInvalid},
  };
  for (const Case& c : cases) {
    const LoadFailure f =
        tls_load_failure("https://a.test/", static_cast<GTlsCertificateFlags>(c.flags));
    EXPECT_EQ(f.status, c.status) << c.flags;
    EXPECT_FALSE(f.cancelled);
  }
}

}  // namespace
}  // namespace deskview::gtk
