// The vault on the Secret Service (libsecret): one item per entry with the attributes service,
// username and target ("default"), found by service and username; the secret is plain text.
//
// Every call runs asynchronously on a private main context with a deadline, so a missing bus, a
// missing keyring or a service that never answers ends as an error instead of a hang.
#include <libsecret/secret.h>

#include <chrono>
#include <expected>
#include <memory>
#include <string>
#include <utility>

#include <orvel/platform/glib_owner.hpp>
#include <orvel/platform/unicode.hpp>

#include "vault_backend.hpp"

namespace orvel::platform::vault_backend {

namespace {

constexpr auto VAULT_CALL_TIMEOUT = std::chrono::seconds{10};
// How long a cancelled call may take to wind down before it is abandoned.
constexpr auto VAULT_CANCEL_GRACE = std::chrono::seconds{1};
constexpr guint WAKE_INTERVAL_MS = 50;
constexpr char TARGET_VALUE[] = "default";
constexpr char CONTENT_TYPE[] = "text/plain";

// The schema's name is never matched, so items that other clients wrote with the same
// attributes are found too.
const SecretSchema SCHEMA = {
    "org.orvel.signin.Credential",
    SECRET_SCHEMA_DONT_MATCH_NAME,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"username", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"target", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
};

using ErrorPtr = GErrorOwner;
using ServicePtr = Owned<SecretService, g_object_unref>;
using ResultPtr = Owned<GAsyncResult, g_object_unref>;
using ValuePtr = Owned<SecretValue, secret_value_unref>;

VaultError unreachable(std::string message) {
  return VaultError{VaultErrorKind::Unreachable, std::move(message)};
}

VaultError error_from(const GError* error, VaultErrorKind kind) {
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    return unreachable("the credential vault did not answer in time");
  }
  if (error->domain == G_DBUS_ERROR) {
    switch (error->code) {
      case G_DBUS_ERROR_SERVICE_UNKNOWN:
      case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
      case G_DBUS_ERROR_NO_REPLY:
      case G_DBUS_ERROR_TIMEOUT:
      case G_DBUS_ERROR_TIMED_OUT:
      case G_DBUS_ERROR_DISCONNECTED:
        kind = VaultErrorKind::Unreachable;
        break;
      default:
        break;
    }
  }
  return VaultError{kind, error->message ? error->message : "credential vault failure"};
}

// Where an asynchronous call leaves its result. Heap-held, because an abandoned call may
// outlive the function that started it.
struct Pending {
  bool done = false;
  GAsyncResult* result = nullptr;
};

void on_ready(GObject*, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  pending->result = G_ASYNC_RESULT(g_object_ref(result));
  pending->done = true;
}

gboolean keep_waking(gpointer) {
  return G_SOURCE_CONTINUE;
}

// One vault operation: a private main context made the thread's default while it lives, one
// cancellable and one deadline for all of its calls.
class Session {
 public:
  Session()
      : context_(g_main_context_new()),
        cancellable_(g_cancellable_new()),
        deadline_(std::chrono::steady_clock::now() + VAULT_CALL_TIMEOUT) {
    g_main_context_push_thread_default(context_.get());
    waker_.reset(g_timeout_source_new(WAKE_INTERVAL_MS));
    g_source_set_callback(waker_.get(), keep_waking, nullptr, nullptr);
    g_source_attach(waker_.get(), context_.get());
  }

  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  ~Session() {
    g_source_destroy(waker_.get());
    waker_.reset();
    // Freed proxies queue their signal clean-up on this thread's default context: run it, or
    // every call would leak it.
    if (!abandoned_) {
      while (g_main_context_iteration(context_.get(), FALSE)) {
      }
    }
    g_main_context_pop_thread_default(context_.get());
    // An abandoned call still refers to the context and the cancellable; nobody iterates the
    // context again, so its callback never runs. Both are left to it.
    if (abandoned_) {
      (void)cancellable_.release();
      (void)context_.release();
    }
  }

  [[nodiscard]] GCancellable* cancellable() const { return cancellable_.get(); }

  // Starts a call through `start(callback, data)` and waits for its result; an error once the
  // deadline and the grace period after the cancellation have passed.
  template <class Start>
  [[nodiscard]] std::expected<ResultPtr, VaultError> run(Start&& start) {
    auto pending = std::make_unique<Pending>();
    start(on_ready, pending.get());
    while (!pending->done) {
      auto now = std::chrono::steady_clock::now();
      if (!cancelled_ && now >= deadline_) {
        g_cancellable_cancel(cancellable_.get());
        cancelled_ = true;
      }
      if (cancelled_ && now >= deadline_ + VAULT_CANCEL_GRACE) {
        abandoned_ = true;
        (void)pending.release();
        return std::unexpected(unreachable("the credential vault did not answer in time"));
      }
      g_main_context_iteration(context_.get(), TRUE);
    }
    return ResultPtr(pending->result);
  }

 private:
  GMainContextOwner context_;
  Owned<GCancellable, g_object_unref> cancellable_;
  GSourceOwner waker_;
  std::chrono::steady_clock::time_point deadline_;
  bool cancelled_ = false;
  bool abandoned_ = false;
};

// A fresh proxy for each operation; nothing is cached between operations.
std::expected<ServicePtr, VaultError> open_service(Session& session) {
  auto result = session.run([&](GAsyncReadyCallback callback, gpointer data) {
    secret_service_open(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, session.cancellable(),
                        callback, data);
  });
  if (!result) return std::unexpected(result.error());
  GError* raw = nullptr;
  ServicePtr service(secret_service_open_finish(result->get(), &raw));
  ErrorPtr error(raw);
  if (!service) {
    return std::unexpected(error ? error_from(error.get(), VaultErrorKind::Unreachable)
                                 : unreachable("no credential vault service"));
  }
  return service;
}

// Attribute values are copied by the calls at once; the table only has to outlive the start.
class Attributes {
 public:
  Attributes(std::string_view service, std::string_view user, bool with_target)
      : service_(service), user_(user), table_(g_hash_table_new(g_str_hash, g_str_equal)) {
    g_hash_table_insert(table_.get(), const_cast<char*>("service"), service_.data());
    g_hash_table_insert(table_.get(), const_cast<char*>("username"), user_.data());
    if (with_target) {
      g_hash_table_insert(table_.get(), const_cast<char*>("target"),
                          const_cast<char*>(TARGET_VALUE));
    }
  }
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;
  [[nodiscard]] GHashTable* get() const { return table_.get(); }

 private:
  std::string service_;
  std::string user_;
  GHashTableOwner table_;
};

}  // namespace

std::expected<std::string, VaultError> get_secret(std::string_view service_name,
                                                  std::string_view user) {
  Session session;
  auto service = open_service(session);
  if (!service) return std::unexpected(service.error());
  Attributes attributes(service_name, user, false);
  auto result = session.run([&](GAsyncReadyCallback callback, gpointer data) {
    secret_service_lookup(service->get(), &SCHEMA, attributes.get(), session.cancellable(),
                          callback, data);
  });
  if (!result) return std::unexpected(result.error());
  GError* raw = nullptr;
  ValuePtr value(secret_service_lookup_finish(service->get(), result->get(), &raw));
  ErrorPtr error(raw);
  if (error) return std::unexpected(error_from(error.get(), VaultErrorKind::Failed));
  if (!value) return std::unexpected(VaultError{VaultErrorKind::NoEntry, "no such entry"});
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  std::string text(bytes ? bytes : "", bytes ? length : 0);
  if (secret_value_get_text(value.get()) == nullptr || !is_valid_utf8(text)) {
    return std::unexpected(VaultError{VaultErrorKind::BadSecret, "the stored secret is not text"});
  }
  return text;
}

std::expected<void, VaultError> set_secret(std::string_view service_name, std::string_view user,
                                           std::string_view text) {
  Session session;
  auto service = open_service(session);
  if (!service) return std::unexpected(service.error());
  Attributes attributes(service_name, user, true);
  std::string label = std::string(user) + "." + std::string(service_name);
  ValuePtr value(secret_value_new(text.data(), static_cast<gssize>(text.size()), CONTENT_TYPE));
  auto result = session.run([&](GAsyncReadyCallback callback, gpointer data) {
    // Without a schema the item gets no "xdg:schema" attribute: its attributes are exactly the
    // shared three, so it replaces an item another client wrote, and they replace ours.
    secret_service_store(service->get(), nullptr, attributes.get(), SECRET_COLLECTION_DEFAULT,
                         label.c_str(), value.get(), session.cancellable(), callback, data);
  });
  if (!result) return std::unexpected(result.error());
  GError* raw = nullptr;
  bool stored = secret_service_store_finish(service->get(), result->get(), &raw);
  ErrorPtr error(raw);
  if (!stored) {
    return std::unexpected(error ? error_from(error.get(), VaultErrorKind::Failed)
                                 : VaultError{VaultErrorKind::Failed, "the secret was not stored"});
  }
  return {};
}

std::expected<void, VaultError> delete_entry(std::string_view service_name, std::string_view user) {
  Session session;
  auto service = open_service(session);
  if (!service) return std::unexpected(service.error());
  Attributes attributes(service_name, user, false);
  auto result = session.run([&](GAsyncReadyCallback callback, gpointer data) {
    secret_service_clear(service->get(), &SCHEMA, attributes.get(), session.cancellable(), callback,
                         data);
  });
  if (!result) return std::unexpected(result.error());
  GError* raw = nullptr;
  bool deleted = secret_service_clear_finish(service->get(), result->get(), &raw);
  ErrorPtr error(raw);
  if (error) return std::unexpected(error_from(error.get(), VaultErrorKind::Failed));
  if (!deleted) return std::unexpected(VaultError{VaultErrorKind::NoEntry, "no such entry"});
  return {};
}

}  // namespace orvel::platform::vault_backend
