/* A desktop window to drag a file from, as a file manager offers one: the address given on the
 * command line as text/uri-list.
 *
 *   e2e_drag_source URI
 *
 * Prints one line as each step of a drag happens: "drag-begin", "drag-data-get", "drag-end".
 * Exits 0 when its window is closed, 2 on a bad command line. */
#include <gtk/gtk.h>
#include <stdio.h>

static const char* offered_uri;

static void say(const char* what) {
  printf("%s\n", what);
  fflush(stdout);
}

static void on_begin(GtkWidget* w, GdkDragContext* c, gpointer u) {
  (void)w, (void)c, (void)u;
  say("drag-begin");
}

static void on_data_get(GtkWidget* w, GdkDragContext* c, GtkSelectionData* data, guint info,
                        guint time, gpointer u) {
  (void)w, (void)c, (void)info, (void)time, (void)u;
  gchar* uris[] = {(gchar*)offered_uri, NULL};
  gtk_selection_data_set_uris(data, uris);
  say("drag-data-get");
}

static void on_end(GtkWidget* w, GdkDragContext* c, gpointer u) {
  (void)w, (void)c, (void)u;
  say("drag-end");
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 2) {
    fprintf(stderr, "usage: e2e_drag_source URI\n");
    return 2;
  }
  offered_uri = argv[1];
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "drag source");
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
  GtkWidget* area = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), area);

  GtkTargetList* targets = gtk_target_list_new(NULL, 0);
  gtk_target_list_add_uri_targets(targets, 0);
  gtk_drag_source_set(area, GDK_BUTTON1_MASK, NULL, 0,
                      GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK);
  gtk_drag_source_set_target_list(area, targets);
  gtk_target_list_unref(targets);
  g_signal_connect(area, "drag-begin", G_CALLBACK(on_begin), NULL);
  g_signal_connect(area, "drag-data-get", G_CALLBACK(on_data_get), NULL);
  g_signal_connect(area, "drag-end", G_CALLBACK(on_end), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  /* In the screen's bottom right corner, clear of what a test drags over. */
  GdkRectangle screen;
  gdk_monitor_get_geometry(gdk_display_get_primary_monitor(gdk_display_get_default()), &screen);
  gtk_window_move(GTK_WINDOW(window), screen.x + screen.width - 220,
                  screen.y + screen.height - 220);
  gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
