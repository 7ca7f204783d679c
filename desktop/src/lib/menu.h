#pragma once
// The application menu in Chinese or English, with its accelerators; its
// language follows the page's once the page says which it is.
#include <gtk/gtk.h>

#include <functional>
#include <string_view>

#include "menu_language.h"

namespace lectorin {

struct MenuCallbacks {
  // The two items of the shell's own, with their id ("go-home", "open-settings").
  std::function<void(std::string_view id)> menu_event;
  // The standard items: the About box's parent, Quit, and the editing
  // commands, which act on the main window's web view when there is one.
  std::function<GtkWindow*()> main_window;
  std::function<void()> quit;
  std::function<void(const char* editing_command)> edit;
};

// Builds the three submenus and installs them as the application's menu
// bar, before any window exists. `callbacks` must outlive the application.
void install_application_menu(GtkApplication* application, MenuLanguage language, const MenuCallbacks& callbacks);

// Gives the installed menu's submenus and the shell's own items the texts of
// `language`; the actions and their accelerators stay as they are.
void set_application_menu_language(GtkApplication* application, MenuLanguage language);

}  // namespace lectorin
