/*
 * Builds a modal GTK message dialog and shows it in one of two ways. Both ways go through the same
 * builder, so they look alike and differ only in how the answer comes back. One blocks in a nested
 * main loop and returns the response id; the other returns at once and delivers the id through a
 * heap-allocated callback owned by the signal connection.
 */
#include "dialogs.h"

#include <memory>

namespace lectorin {
namespace {

GtkWidget* build(GtkWindow* parent, const MessageDialog& message) {
  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), message.title.c_str());
  if (parent) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 640, -1);
  // The id paired with each label is what the caller later receives as the response.
  for (const auto& [label, response] : message.buttons)
    gtk_dialog_add_button(GTK_DIALOG(dialog), label.c_str(), response);
  // The guard matters because back() on an empty vector is undefined.
  if (!message.buttons.empty()) gtk_dialog_set_default_response(GTK_DIALOG(dialog), message.buttons.back().second);

  GtkWidget* box = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(box), 16);
  gtk_box_set_spacing(GTK_BOX(box), 12);

  GtkWidget* heading = gtk_label_new(nullptr);
  // The heading is escaped because it is set as markup: a bare & or < in it would otherwise make
  // the label's text invalid.
  gchar* markup = g_markup_printf_escaped("<b><big>%s</big></b>", message.heading.c_str());
  gtk_label_set_markup(GTK_LABEL(heading), markup);
  g_free(markup);
  gtk_label_set_xalign(GTK_LABEL(heading), 0);
  gtk_box_pack_start(GTK_BOX(box), heading, FALSE, FALSE, 0);

  if (!message.text.empty()) {
    GtkWidget* text = gtk_label_new(message.text.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(text), 70);
    gtk_label_set_xalign(GTK_LABEL(text), 0);
    gtk_box_pack_start(GTK_BOX(box), text, FALSE, FALSE, 0);
  }
  if (!message.details.empty()) {
    GtkWidget* view = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
    gtk_text_view_set_left_margin(GTK_TEXT_VIEW(view), 8);
    gtk_text_view_set_top_margin(GTK_TEXT_VIEW(view), 8);
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), message.details.c_str(), -1);
    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scroll), 220);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroll), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(scroll), view);
    // Packed to expand, so extra height from resizing goes to the details and not to the labels.
    gtk_box_pack_start(GTK_BOX(box), scroll, TRUE, TRUE, 0);
  }
  gtk_widget_show_all(box);
  return dialog;
}

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* callback = static_cast<std::function<void(int)>*>(data);
  // Moved to the stack first, since destroying the dialog deletes the function that data points
  // to. Calling it last also lets the callback open another dialog with this one already gone.
  std::function<void(int)> once = std::move(*callback);
  // The callback is freed with the dialog's signal closure.
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (once) once(response);
}

}  // namespace

int run_message_dialog(GtkWindow* parent, const MessageDialog& message) {
  GtkWidget* dialog = build(parent, message);
  int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response;
}

void show_message_dialog(GtkWindow* parent, const MessageDialog& message, std::function<void(int)> on_response_) {
  GtkWidget* dialog = build(parent, message);
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(on_response), new std::function<void(int)>(std::move(on_response_)),
      [](gpointer data, GClosure*) { delete static_cast<std::function<void(int)>*>(data); }, GConnectFlags{});
  // Showing the dialog itself is enough, as the builder has already shown the content box and its
  // children.
  gtk_widget_show(dialog);
}

}  // namespace lectorin
