/* The bare engine round trip the command bridge is measured against: one GTK 3 + WebKitGTK
 * window whose page posts to a script message handler with reply. Each message is answered the
 * way a minimal bridge must answer it: read the message's key, command and arguments from the
 * engine's value, compare the key, and reply with a small JSON text for the page to parse.
 *
 *   bare_invoke URL
 *
 * The page sees the handler as window.webkit.messageHandlers.bare_invoke and the key as
 * window.__BARE_INVOKE_KEY__. Messages with a wrong key, or that are not objects, get no reply,
 * as with the bridge. Exits 0 when its window is closed, 2 on a bad command line. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

#define HANDLER_NAME "bare_invoke"
#define INVOKE_KEY "b3f1c0de5a7e4d21"

/* NULL when the value has no such property or it is not a string; free with g_free. */
static char* string_property(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : NULL;
  g_object_unref(value);
  return text;
}

static gboolean on_message(WebKitUserContentManager* manager, JSCValue* message,
                           WebKitScriptMessageReply* reply, gpointer data) {
  (void)manager;
  (void)data;
  if (!jsc_value_is_object(message)) return TRUE; /* handled: left unanswered */
  char* key = string_property(message, "key");
  char* command = string_property(message, "cmd");
  char* args = string_property(message, "args");
  if (key && command && args && strcmp(key, INVOKE_KEY) == 0) {
    JSCValue* answer = jsc_value_new_string(jsc_value_get_context(message), "{\"ok\":null}");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
  }
  g_free(key);
  g_free(command);
  g_free(args);
  return TRUE;
}

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    fprintf(stderr, "usage: bare_invoke URL\n");
    return 2;
  }
  gtk_init(NULL, NULL);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare_invoke");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-with-reply-received::" HANDLER_NAME,
                   G_CALLBACK(on_message), NULL);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, HANDLER_NAME,
                                                                         NULL);
  WebKitUserScript* key_script = webkit_user_script_new(
      "window.__BARE_INVOKE_KEY__ = \"" INVOKE_KEY "\";", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
  webkit_user_content_manager_add_script(content, key_script);
  webkit_user_script_unref(key_script);

  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  g_object_unref(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);

  gtk_main();
  return 0;
}
