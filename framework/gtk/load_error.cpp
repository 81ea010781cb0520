/*
 * Turns what WebKit reports about a failed load into a LoadFailure with a status the framework
 * knows. Both functions fill in the address, domain, code and message, then walk an ordered table
 * in which the first matching row picks the status. Ordinary errors are matched by domain and
 * code, certificate failures by their flags. Row order is therefore part of the behaviour: a
 * specific row must stand before a general one.
 */
#include "load_error.hpp"

#include <string>
#include <vector>

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

namespace deskview::gtk {
namespace {

using enum WebErrorStatus;

struct Reason {
  GQuark domain;
  int code;  // -1: every code of the domain
  WebErrorStatus status;
  bool shown = true;  // false: no failure of the page (cancelled, a download, a policy decision)
};

// The first row that matches decides; a failure that matches none is Unknown.
const std::vector<Reason>& reasons() {
  // Built on the first call, because the domains are quarks that GLib hands out at run time. Rows
  // with -1 come after the specific rows of their domain: G_TLS_ERROR_EOF gives ConnectionAborted,
  // but would give CertificateIsInvalid if the general TLS row stood first.
  static const std::vector<Reason> table = {
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, OperationCanceled, false},
      {G_IO_ERROR, G_IO_ERROR_CANCELLED, OperationCanceled, false},
      // A navigation that became a download, or that a policy decision stopped.
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT, CannotConnect},
      {WEBKIT_POLICY_ERROR, -1, OperationCanceled, false},
      {G_RESOLVER_ERROR, -1, HostNameNotResolved},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, CannotConnect},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, Timeout},
      {G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, ServerUnreachable},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, Disconnected},
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, ConnectionReset},
      {G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT, ConnectionAborted},
      {G_IO_ERROR, G_IO_ERROR_HOST_NOT_FOUND, HostNameNotResolved},
      {G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, CertificateIsInvalid},
      {G_TLS_ERROR, G_TLS_ERROR_CERTIFICATE_REQUIRED, ClientCertificateContainsErrors},
      {G_TLS_ERROR, G_TLS_ERROR_EOF, ConnectionAborted},
      {G_TLS_ERROR, -1, CertificateIsInvalid},
      {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_PARSING, ErrorHttpInvalidServerResponse},
      {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_ENCODING, ErrorHttpInvalidServerResponse},
      {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS, RedirectFailed},
      {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_REDIRECT_NO_LOCATION, RedirectFailed},
      {SOUP_SESSION_ERROR, SOUP_SESSION_ERROR_REDIRECT_BAD_URI, RedirectFailed},
  };
  return table;
}

// Certificate flags in the order they decide: the first one set names the status.
struct CertificateReason {
  GTlsCertificateFlags flag;
  WebErrorStatus status;
};
// A flag without a row here, such as an unknown issuer, leaves the general CertificateIsInvalid.
constexpr CertificateReason certificate_reasons[] = {
    {G_TLS_CERTIFICATE_BAD_IDENTITY, CertificateCommonNameIsIncorrect},
    {G_TLS_CERTIFICATE_EXPIRED, CertificateExpired},
    {G_TLS_CERTIFICATE_REVOKED, CertificateRevoked},
};

}  // namespace

LoadFailure load_failure(const char* uri, const GError* error) {
  LoadFailure failure;
  failure.uri = uri ? uri : "";
  // Without an error only the address is known; the other fields keep their initial values.
  if (!error) return failure;
  failure.domain = g_quark_to_string(error->domain);
  failure.code = error->code;
  failure.message = error->message ? error->message : "";
  for (const Reason& r : reasons()) {
    // Codes are unique only within a domain, so the domain must match even where the code is
    // equal.
    if (r.domain != error->domain || (r.code != -1 && r.code != error->code)) continue;
    failure.status = r.status;
    // Such a failure still carries its status and message; the flag only tells handlers that the
    // page itself did not fail.
    failure.cancelled = !r.shown;
    break;
  }
  return failure;
}

// Uses the domain and code of a bad certificate, so handlers see the same shape as from
// load_failure. An expired certificate for the wrong host has flags 2 and 8: the message says
// "certificate flags 10", and the identity row, being first, gives
// CertificateCommonNameIsIncorrect.
LoadFailure tls_load_failure(const char* uri, GTlsCertificateFlags errors) {
  LoadFailure failure;
  failure.uri = uri ? uri : "";
  failure.domain = g_quark_to_string(G_TLS_ERROR);
  failure.code = G_TLS_ERROR_BAD_CERTIFICATE;
  failure.message = "certificate flags " + std::to_string(static_cast<unsigned>(errors));
  failure.status = CertificateIsInvalid;
  for (const CertificateReason& r : certificate_reasons) {
    if (errors & r.flag) {
      failure.status = r.status;
      break;
    }
  }
  return failure;
}

}  // namespace deskview::gtk
