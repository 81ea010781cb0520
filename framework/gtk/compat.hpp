// The WebKitGTK version differences the backend depends on, in one place.
#pragma once

#include <webkit2/webkit2.h>

// Replies to script messages (the bridge's answers) and evaluate_javascript arrived in 2.40.
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "deskview needs WebKitGTK 2.40 or newer"
#endif

namespace deskview::gtk::compat {

// Registers the bridge's message channel in the page's own world; messages arrive on the
// "script-message-with-reply-received::<name>" signal.
inline bool register_reply_channel(WebKitUserContentManager* manager, const char* name) {
  return webkit_user_content_manager_register_script_message_handler_with_reply(manager, name,
                                                                                nullptr);
}

// Runs script in the top frame of the page's own world; the result is not read.
inline void run_script(WebKitWebView* view, const char* script) {
  webkit_web_view_evaluate_javascript(view, script, -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

}  // namespace deskview::gtk::compat
