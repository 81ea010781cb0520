// The engine layer's owner aliases: GLib's from the platform, and WebKit's own.
#pragma once

#include <webkit2/webkit2.h>

#include "orvel/platform/glib_owner.hpp"

namespace deskview::gtk {

// Each alias frees its object with the function that belongs to its type. The reply object alone
// is given a ref function as well, because EngineReply takes a reference of its own on an object
// that the engine hands it.
template <class T>
using GObjectPtr = orvel::platform::GObjectRef<T>;
using ErrorPtr = orvel::platform::GErrorOwner;
using TextPtr = orvel::platform::GTextOwner;
using BytesPtr = orvel::platform::GBytesOwner;
using MainLoopPtr = orvel::platform::GMainLoopOwner;
using EventPtr = orvel::platform::Owned<GdkEvent, gdk_event_free>;
using UserScriptPtr = orvel::platform::Owned<WebKitUserScript, webkit_user_script_unref>;
using ScriptReplyRef =
    orvel::platform::Shared<WebKitScriptMessageReply, webkit_script_message_reply_ref,
                            webkit_script_message_reply_unref>;

}  // namespace deskview::gtk
