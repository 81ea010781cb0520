// One owner alias per GLib type, for every layer that holds GLib values.
#pragma once

#include <glib-object.h>

#include "orvel/platform/c_owner.hpp"

namespace orvel::platform {

template <class T>
using GObjectRef = Shared<T, g_object_ref, g_object_unref>;

using GErrorOwner = Owned<GError, g_error_free>;
using GTextOwner = Owned<gchar, g_free>;       // a string that GLib allocated
using GStrvOwner = Owned<gchar*, g_strfreev>;  // a NULL-terminated array of such strings
using GBytesOwner = Owned<GBytes, g_bytes_unref>;
using GMainLoopOwner = Owned<GMainLoop, g_main_loop_unref>;
using GMainContextOwner = Owned<GMainContext, g_main_context_unref>;
using GSourceOwner = Owned<GSource, g_source_unref>;
using GHashTableOwner = Owned<GHashTable, g_hash_table_unref>;

}  // namespace orvel::platform
