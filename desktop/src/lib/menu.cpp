#include "menu.h"

#include <webkit2/webkit2.h>

#include <string>

#include "gobject_ptr.h"

namespace lectorin {
namespace {

// What one menu entry is or does.
enum class Kind { Submenu, Separator, MenuEvent, About, Quit, Edit };

struct MenuEntry {
  Kind kind;
  const char* action;  // the application action of an item; the menu event id of the shell's own items
  // Submenus and the shell's own items have their texts; standard items take
  // the toolkit's translated stock label.
  const char* chinese;
  const char* english;
  const char* stock_label;
  const char* accelerator;
  const char* editing_command;
};

// The menu as data: each submenu followed by its items, in order.
const MenuEntry kMenu[] = {
    {Kind::Submenu, nullptr, "润文斋", "Lectorin", nullptr, nullptr, nullptr},
    {Kind::About, "about", nullptr, nullptr, "_About", nullptr, nullptr},
    {Kind::MenuEvent, "open-settings", "设置…", "Settings…", nullptr, "<Control>comma", nullptr},
    {Kind::Separator, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {Kind::Quit, "quit", nullptr, nullptr, "_Quit", "<Control>q", nullptr},

    {Kind::Submenu, nullptr, "编辑", "Edit", nullptr, nullptr, nullptr},
    {Kind::Edit, "undo", nullptr, nullptr, "_Undo", nullptr, WEBKIT_EDITING_COMMAND_UNDO},
    {Kind::Edit, "redo", nullptr, nullptr, "_Redo", nullptr, WEBKIT_EDITING_COMMAND_REDO},
    {Kind::Separator, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {Kind::Edit, "cut", nullptr, nullptr, "Cu_t", nullptr, WEBKIT_EDITING_COMMAND_CUT},
    {Kind::Edit, "copy", nullptr, nullptr, "_Copy", nullptr, WEBKIT_EDITING_COMMAND_COPY},
    {Kind::Edit, "paste", nullptr, nullptr, "_Paste", nullptr, WEBKIT_EDITING_COMMAND_PASTE},
    {Kind::Edit, "select-all", nullptr, nullptr, "Select _All", nullptr, WEBKIT_EDITING_COMMAND_SELECT_ALL},

    {Kind::Submenu, nullptr, "视图", "View", nullptr, nullptr, nullptr},
    {Kind::MenuEvent, "go-home", "回到首页", "Back to Home", nullptr, "<Control><Shift>h", nullptr},
};

const char* entry_label(const MenuEntry& entry, MenuLanguage language) {
  if (entry.stock_label) return g_dpgettext2("gtk30", "Stock label", entry.stock_label);
  return language == MenuLanguage::Chinese ? entry.chinese : entry.english;
}

struct ActionContext {
  const MenuEntry* entry;
  const MenuCallbacks* callbacks;
};

void on_activate(GSimpleAction*, GVariant*, gpointer data) {
  auto* context = static_cast<ActionContext*>(data);
  const MenuEntry& entry = *context->entry;
  const MenuCallbacks& callbacks = *context->callbacks;
  switch (entry.kind) {
    case Kind::MenuEvent:
      callbacks.menu_event(entry.action);
      break;
    case Kind::About: {
      // The toolkit's about box, given no about data.
      GtkWidget* about = gtk_about_dialog_new();
      gtk_window_set_transient_for(GTK_WINDOW(about), callbacks.main_window());
      g_signal_connect(about, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
      gtk_widget_show(about);
      break;
    }
    case Kind::Quit:
      callbacks.quit();
      break;
    case Kind::Edit:
      callbacks.edit(entry.editing_command);
      break;
    case Kind::Submenu:
    case Kind::Separator:
      break;
  }
}

void add_action(GtkApplication* application, const MenuEntry& entry, const MenuCallbacks& callbacks) {
  GObjectPtr<GSimpleAction> action(g_simple_action_new(entry.action, nullptr));
  // The context lives as long as the action, which lives as long as the application.
  g_signal_connect_data(
      action.get(), "activate", G_CALLBACK(on_activate), new ActionContext{&entry, &callbacks},
      [](gpointer data, GClosure*) { delete static_cast<ActionContext*>(data); }, GConnectFlags{});
  g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action.get()));
  if (entry.accelerator) {
    std::string detailed = std::string("app.") + entry.action;
    const char* accelerators[] = {entry.accelerator, nullptr};
    gtk_application_set_accels_for_action(application, detailed.c_str(), accelerators);
  }
}

// The submenus and their items in `language`: `menu_bar` is emptied and filled
// again, so the menu bar already shown by the window follows it.
void fill_menu_bar(GMenu* menu_bar, MenuLanguage language) {
  g_menu_remove_all(menu_bar);
  GObjectPtr<GMenu> submenu, section;
  // A section ends at a separator or at the next submenu; a submenu ends at the next one.
  auto close_section = [&] {
    if (submenu && section) g_menu_append_section(submenu.get(), nullptr, G_MENU_MODEL(section.get()));
    section.reset(g_menu_new());
  };
  for (const MenuEntry& entry : kMenu) {
    switch (entry.kind) {
      case Kind::Submenu:
        close_section();
        submenu.reset(g_menu_new());
        g_menu_append_submenu(menu_bar, entry_label(entry, language), G_MENU_MODEL(submenu.get()));
        break;
      case Kind::Separator:
        close_section();
        break;
      default: {
        std::string detailed = std::string("app.") + entry.action;
        g_menu_append(section.get(), entry_label(entry, language), detailed.c_str());
        break;
      }
    }
  }
  close_section();
}

}  // namespace

void install_application_menu(GtkApplication* application, MenuLanguage language, const MenuCallbacks& callbacks) {
  for (const MenuEntry& entry : kMenu) {
    if (entry.kind != Kind::Submenu && entry.kind != Kind::Separator) add_action(application, entry, callbacks);
  }
  GObjectPtr<GMenu> menu_bar(g_menu_new());
  fill_menu_bar(menu_bar.get(), language);
  gtk_application_set_menubar(application, G_MENU_MODEL(menu_bar.get()));
}

void set_application_menu_language(GtkApplication* application, MenuLanguage language) {
  GMenuModel* menu_bar = gtk_application_get_menubar(application);
  if (G_IS_MENU(menu_bar)) fill_menu_bar(G_MENU(menu_bar), language);
}

}  // namespace lectorin
