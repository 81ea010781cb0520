// The vault on the Secret Service (libsecret): one item per entry with the attributes service,
// username and target ("default"), found by service and username; the secret is plain text.
// A store replaces every item that a read would find, so the record stored is the one read.
// Locked items or a locked default collection make every operation an error: unlocking is the
// keyring's own prompt, never started from here.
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
using CollectionPtr = Owned<SecretCollection, g_object_unref>;
using ItemPtr = Owned<SecretItem, g_object_unref>;
void free_items(GList* list) {
  g_list_free_full(list, g_object_unref);
}
using ItemListPtr = Owned<GList, free_items>;

VaultError unreachable(std::string message) {
  return VaultError{VaultErrorKind::Unreachable, std::move(message)};
}

VaultError locked() {
  return VaultError{VaultErrorKind::Locked, "the credential vault is locked"};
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

bool is_locked_error(const GError* error) {
  // org.freedesktop.Secret.Error.IsLocked, as libsecret maps it.
  return error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED;
}

VaultError failure_of(const GError* error, VaultErrorKind kind) {
  return is_locked_error(error) ? locked() : error_from(error, kind);
}

// Runs a call whose finish function reports success as a boolean; `failed` describes a failure
// that comes without an error.
template <class Start, class Finish>
std::expected<void, VaultError> run_to_success(Session& session, Start&& start, Finish&& finish,
                                               const char* failed) {
  auto result = session.run(std::forward<Start>(start));
  if (!result) return std::unexpected(result.error());
  GError* raw = nullptr;
  const bool done = finish(result->get(), &raw);
  ErrorPtr error(raw);
  if (!done) {
    return std::unexpected(error ? failure_of(error.get(), VaultErrorKind::Failed)
                                 : VaultError{VaultErrorKind::Failed, failed});
  }
  return {};
}

const char* path_of(SecretItem* item) {
  return g_dbus_proxy_get_object_path(G_DBUS_PROXY(item));
}

// What an entry's name finds, checked for locks. Nothing here unlocks anything.
struct Found {
  ServicePtr service;
  CollectionPtr collection;  // the default collection; none when the vault has no such alias
  ItemListPtr items;         // every item with the entry's service and username
};

std::expected<CollectionPtr, VaultError> default_collection(Session& session,
                                                            SecretService* service) {
  auto result = session.run([&](GAsyncReadyCallback callback, gpointer data) {
    secret_collection_for_alias(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE,
                                session.cancellable(), callback, data);
  });
  if (!result) return std::unexpected(result.error());
  GError* raw = nullptr;
  CollectionPtr collection(secret_collection_for_alias_finish(result->get(), &raw));
  ErrorPtr error(raw);
  if (error) return std::unexpected(failure_of(error.get(), VaultErrorKind::Failed));
  return collection;
}

std::expected<Found, VaultError> find_unlocked(Session& session, std::string_view service_name,
                                               std::string_view user) {
  auto service = open_service(session);
  if (!service) return std::unexpected(service.error());
  auto collection = default_collection(session, service->get());
  if (!collection) return std::unexpected(collection.error());
  if (*collection && secret_collection_get_locked(collection->get())) {
    return std::unexpected(locked());
  }
  Attributes attributes(service_name, user, false);
  auto result = session.run([&](GAsyncReadyCallback callback, gpointer data) {
    // Locked items are listed too (never unlocked), so that they can be told from none.
    secret_service_search(service->get(), &SCHEMA, attributes.get(), SECRET_SEARCH_ALL,
                          session.cancellable(), callback, data);
  });
  if (!result) return std::unexpected(result.error());
  GError* raw = nullptr;
  ItemListPtr items(secret_service_search_finish(service->get(), result->get(), &raw));
  ErrorPtr error(raw);
  if (error) return std::unexpected(failure_of(error.get(), VaultErrorKind::Failed));
  for (GList* at = items.get(); at != nullptr; at = at->next) {
    if (secret_item_get_locked(SECRET_ITEM(at->data))) return std::unexpected(locked());
  }
  return Found{std::move(*service), std::move(*collection), std::move(items)};
}

std::expected<void, VaultError> delete_item(Session& session, SecretItem* item) {
  return run_to_success(
      session,
      [&](GAsyncReadyCallback callback, gpointer data) {
        secret_item_delete(item, session.cancellable(), callback, data);
      },
      [&](GAsyncResult* result, GError** error) {
        return secret_item_delete_finish(item, result, error);
      },
      "the item was not deleted");
}

// Creates or replaces our item in the default collection; its object path, or empty when the
// vault had no default collection and libsecret made one.
std::expected<std::string, VaultError> store_item(Session& session, const Found& found,
                                                  std::string_view service_name,
                                                  std::string_view user, std::string_view text) {
  Attributes attributes(service_name, user, true);
  const std::string label = std::string(user) + "." + std::string(service_name);
  ValuePtr value(secret_value_new(text.data(), static_cast<gssize>(text.size()), CONTENT_TYPE));
  // Without a schema the item gets no "xdg:schema" attribute: its attributes are exactly the
  // shared three, so it replaces an item another client wrote with them, and theirs replace ours.
  if (!found.collection) {
    auto stored = run_to_success(
        session,
        [&](GAsyncReadyCallback callback, gpointer data) {
          secret_service_store(found.service.get(), nullptr, attributes.get(),
                               SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(),
                               session.cancellable(), callback, data);
        },
        [&](GAsyncResult* result, GError** error) {
          return secret_service_store_finish(found.service.get(), result, error);
        },
        "the secret was not stored");
    if (!stored) return std::unexpected(stored.error());
    return std::string();
  }
  auto result = session.run([&](GAsyncReadyCallback callback, gpointer data) {
    secret_item_create(found.collection.get(), nullptr, attributes.get(), label.c_str(),
                       value.get(), SECRET_ITEM_CREATE_REPLACE, session.cancellable(), callback,
                       data);
  });
  if (!result) return std::unexpected(result.error());
  GError* raw = nullptr;
  ItemPtr item(secret_item_create_finish(result->get(), &raw));
  ErrorPtr error(raw);
  if (!item) {
    return std::unexpected(error ? failure_of(error.get(), VaultErrorKind::Failed)
                                 : VaultError{VaultErrorKind::Failed, "the secret was not stored"});
  }
  return std::string(path_of(item.get()));
}

}  // namespace

std::expected<std::string, VaultError> get_secret(std::string_view service_name,
                                                  std::string_view user) {
  Session session;
  auto found = find_unlocked(session, service_name, user);
  if (!found) return std::unexpected(found.error());
  if (!found->items) {
    return std::unexpected(VaultError{VaultErrorKind::NoEntry, "no such entry"});
  }
  // After our own stores there is one; otherwise the first, as other clients' lookups take.
  auto* item = SECRET_ITEM(found->items->data);
  auto loaded = run_to_success(
      session,
      [&](GAsyncReadyCallback callback, gpointer data) {
        secret_item_load_secret(item, session.cancellable(), callback, data);
      },
      [&](GAsyncResult* result, GError** error) {
        return secret_item_load_secret_finish(item, result, error);
      },
      "the secret was not read");
  if (!loaded) return std::unexpected(loaded.error());
  ValuePtr value(secret_item_get_secret(item));
  if (!value) return std::unexpected(VaultError{VaultErrorKind::Failed, "the secret was not read"});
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
  auto found = find_unlocked(session, service_name, user);
  if (!found) return std::unexpected(found.error());
  auto stored = store_item(session, *found, service_name, user, text);
  if (!stored) return std::unexpected(stored.error());
  // Any other item that a read finds could shadow the one just stored.
  for (GList* at = found->items.get(); at != nullptr; at = at->next) {
    auto* item = SECRET_ITEM(at->data);
    if (*stored == path_of(item)) continue;
    if (auto deleted = delete_item(session, item); !deleted) return deleted;
  }
  return {};
}

std::expected<void, VaultError> delete_entry(std::string_view service_name, std::string_view user) {
  Session session;
  auto found = find_unlocked(session, service_name, user);
  if (!found) return std::unexpected(found.error());
  if (!found->items) {
    return std::unexpected(VaultError{VaultErrorKind::NoEntry, "no such entry"});
  }
  for (GList* at = found->items.get(); at != nullptr; at = at->next) {
    if (auto deleted = delete_item(session, SECRET_ITEM(at->data)); !deleted) return deleted;
  }
  return {};
}

}  // namespace orvel::platform::vault_backend
