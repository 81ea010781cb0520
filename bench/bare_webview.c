/* The smallest GTK 3 + WebKitGTK window we can make: the baseline the shell's start-up is
 * measured against, and a stand-in window for developing the end-to-end harness.
 *
 *   bare_webview [--title T] [--size WxH] [--min-size WxH] [--maximized] [--exit-on-load] URL
 *
 * Exits 0 when its window is closed (or, with --exit-on-load, when the page has loaded),
 * 2 on a bad command line, 3 when the load fails with --exit-on-load. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <webkit2/webkit2.h>

/* Filled from main's defaults and then the command line. The strings are borrowed, and the signal
   handlers get a pointer to main's own instance, which stays alive because gtk_main runs inside
   main. */
typedef struct {
  const char* url;
  const char* title;
  int width, height;
  int min_width, min_height;
  gboolean maximized;
  gboolean exit_on_load;
  int status;
} options;

/* The trailing %c exists only to catch leftovers: "800x600" converts two items and passes,
   "800x600px" converts three and fails. The outputs may already be overwritten when it returns 0. */
static int parse_size(const char* text, int* width, int* height) {
  char tail = 0;
  return sscanf(text, "%dx%d%c", width, height, &tail) == 2 && *width > 0 && *height > 0;
}

/* Returns 0 at the first argument that fits no branch: an unknown flag, a missing or bad value, or
   a second URL. An option that takes a value skips it with the extra ++i, so a title may itself
   start with a dash. */
static int parse_options(int argc, char** argv, options* opt) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : NULL;
    if (strcmp(arg, "--maximized") == 0) {
      opt->maximized = TRUE;
    } else if (strcmp(arg, "--exit-on-load") == 0) {
      opt->exit_on_load = TRUE;
    } else if (strcmp(arg, "--title") == 0 && value) {
      opt->title = value;
      ++i;
    } else if (strcmp(arg, "--size") == 0 && value &&
               parse_size(value, &opt->width, &opt->height)) {
      ++i;
    } else if (strcmp(arg, "--min-size") == 0 && value &&
               parse_size(value, &opt->min_width, &opt->min_height)) {
      ++i;
    } else if (arg[0] != '-' && !opt->url) {
      opt->url = arg;
    } else {
      return 0;
    }
  }
  return opt->url != NULL;
}

static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  options* opt = data;
  if (event != WEBKIT_LOAD_FINISHED) return;
  printf("load-finished %s\n", webkit_web_view_get_uri(view));
  /* A reader on a pipe would otherwise see the line only once the buffer fills or the process
     ends. */
  fflush(stdout);
  if (opt->exit_on_load) gtk_main_quit();
}

static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri,
                               GError* error, gpointer data) {
  (void)view;
  (void)event;
  options* opt = data;
  fprintf(stderr, "load-failed %s: %s\n", uri, error->message);
  if (opt->exit_on_load) {
    /* WebKit also reports a finished load after a failed one; on_load_changed leaves the status
       alone, so 3 survives until main returns it. */
    opt->status = 3;
    gtk_main_quit();
  }
  /* FALSE leaves the signal unhandled, so WebKit still shows its own error page. */
  return FALSE;
}

int main(int argc, char** argv) {
  /* Members not named here start as zero: no URL, no minimum size, both flags off, exit status 0. */
  options opt = {.title = "bare_webview", .width = 1280, .height = 800};
  if (!parse_options(argc, argv, &opt)) {
    fprintf(stderr,
            "usage: bare_webview [--title T] [--size WxH] [--min-size WxH] [--maximized] "
            "[--exit-on-load] URL\n");
    return 2;
  }
  gtk_init(NULL, NULL);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), opt.title);
  gtk_window_set_default_size(GTK_WINDOW(window), opt.width, opt.height);
  /* Still 0 unless --min-size was parsed, and parse_size accepts only two positive numbers, so
     testing the width is enough. */
  if (opt.min_width > 0) {
    GdkGeometry hints = {.min_width = opt.min_width, .min_height = opt.min_height};
    gtk_window_set_geometry_hints(GTK_WINDOW(window), NULL, &hints, GDK_HINT_MIN_SIZE);
  }
  if (opt.maximized) gtk_window_maximize(GTK_WINDOW(window));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

  GtkWidget* view = webkit_web_view_new();
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &opt);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), &opt);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), opt.url);
  gtk_widget_show_all(window);

  gtk_main();
  return opt.status;
}
