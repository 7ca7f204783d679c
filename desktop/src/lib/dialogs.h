#pragma once
// The shell's message dialogs: a heading, a text, and technical details the
// writer can select and copy.
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace lectorin {

struct MessageDialog {
  std::string title;
  std::string heading;
  std::string text;
  std::string details;  // shown in a scrolled, selectable box; none when empty
  // Buttons from left to right with their response ids; the last is the default.
  std::vector<std::pair<std::string, int>> buttons;
};

// Runs the dialog to its end and gives the response; for start-up, before
// any window exists.
int run_message_dialog(GtkWindow* parent, const MessageDialog& dialog);

// Shows the dialog and returns at once; `on_response` gets the response
// once, and the dialog then destroys itself.
void show_message_dialog(GtkWindow* parent, const MessageDialog& dialog, std::function<void(int)> on_response);

}  // namespace lectorin
