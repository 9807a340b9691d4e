// The smallest GTK3 program that shows a window the size of the main window: the yardstick
// for the program's first frame and memory (bench/first-frame.sh starts both the same way).
// Nothing is tuned here on purpose, so that it costs what any GTK3 program costs.
#include <gtk/gtk.h>

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Minimal GTK3 window");
    gtk_window_set_default_size(GTK_WINDOW(window), 1127, 740);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
