#include "app.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "application.h"
#include "crash_log.h"
#include "fatal_error.h"
#include "install_paths.h"
#include "menu.h"
#include "menu_language.h"
#include "page_events.h"
#include "permissions.h"
#include "server_launch.h"
#include "shell_state.h"
#include "window_icon.h"

namespace lectorin {
namespace {

constexpr const char* kMainWindowTitle = "润文斋";

// Hands a script to the main window's page; nothing happens without the window.
void dispatch_to_window(Application& app, std::string_view script) {
  MainWindow* main = app.find_window(kMainWindowLabel);
  if (!main) return;
  std::string text(script);
  // Not awaited: the page runs it later, and an error is dropped.
  webkit_web_view_evaluate_javascript(main->web_view(), text.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// The menu event handler: the shell's two items become page events.
void handle_menu_event(Application& app, std::string_view id) {
  if (std::optional<std::string_view> script = page_event_script(id)) dispatch_to_window(app, *script);
}

Status create_main_window(Application& app, const std::string& address,
                          const std::optional<std::filesystem::path>& web_data_dir) {
  GErrorOut error;
  if (!g_uri_is_valid(address.c_str(), G_URI_FLAGS_NONE, error.out())) {
    return FatalError{"窗口地址无效（" + address + "）：" + error.message()};
  }
  MainWindowOptions options;
  options.label = kMainWindowLabel;
  options.title = kMainWindowTitle;
  options.address = address;
  options.web_data_dir = web_data_dir;
  app.open_window(options);
  return std::nullopt;
}

// The whole start-up; gives the text of the first error.
std::optional<std::string> start_app(Application& app) {
  install_application_menu(app.gtk(), menu_language(process_environment()), app.menu_callbacks());

  // The previous run's port keeps the page's origin, and with it the unsaved
  // drafts in its local storage.
  std::optional<std::filesystem::path> state_dir = shell_state_dir(process_environment());
  ServerLaunchOptions launch;
  if (state_dir) launch.preferred_port = remembered_port(*state_dir);
  Result<std::uint16_t> port = launch_local_server(own_executable_dir(), app.sidecar(), launch);
  if (!port) return setup_error_text(port.error());
  if (state_dir) remember_port(*state_dir, port.value());

  std::string address = "http://127.0.0.1:" + std::to_string(port.value()) + "/";
  if (Status failed = create_main_window(app, address, state_dir)) return setup_error_text(*failed);
  return std::nullopt;
}

// The setup hook: runs once the event loop is ready, before any window exists.
void on_startup(GApplication*, gpointer data) {
  auto& app = *static_cast<Application*>(data);
  if (std::optional<std::string> error = start_app(app)) {
    report_fatal_error(startup_failure_message(*error));
    app.request_exit(1);
  }
}

// The window is opened by the setup hook; activation has nothing left to do.
void on_activate(GApplication*, gpointer) {}

// The final run event: the loop is leaving.
void on_shutdown(GApplication*, gpointer data) {
  cleanup_on_shutdown(static_cast<Application*>(data)->sidecar(), RunEvent::Exit);
}

struct StopSignal {
  Application* app;
  int signal;
};

// A polite stop (Ctrl+C in a terminal, logout) ends the loop like Quit, so the
// server is killed on the way out; the status tells which signal it was.
gboolean on_stop_signal(gpointer data) {
  auto* stop = static_cast<StopSignal*>(data);
  stop->app->request_exit(128 + stop->signal);
  return G_SOURCE_REMOVE;
}

void connect_menu(Application& app) {
  MenuCallbacks& callbacks = app.menu_callbacks();
  callbacks.menu_event = [&app](std::string_view id) { handle_menu_event(app, id); };
  callbacks.main_window = [&app]() -> GtkWindow* {
    MainWindow* main = app.find_window(kMainWindowLabel);
    return main ? main->window() : nullptr;
  };
  callbacks.quit = [&app] { app.request_exit(0); };
  callbacks.edit = [&app](const char* command) {
    if (MainWindow* main = app.find_window(kMainWindowLabel)) {
      webkit_web_view_execute_editing_command(main->web_view(), command);
    }
  };
}

}  // namespace

int run() {
  g_set_prgname("lectorin");  // the window class, as the desktop entry names it
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("[lectorin] 无法构建应用程序上下文：无法连接图形显示（DISPLAY 或 WAYLAND_DISPLAY）\n", stderr);
    return 101;
  }
  set_default_window_icon();

  Application app;
  connect_menu(app);
  g_signal_connect(app.gtk(), "startup", G_CALLBACK(on_startup), &app);
  g_signal_connect(app.gtk(), "activate", G_CALLBACK(on_activate), &app);
  g_signal_connect(app.gtk(), "shutdown", G_CALLBACK(on_shutdown), &app);
  StopSignal stops[] = {{&app, SIGINT}, {&app, SIGTERM}, {&app, SIGHUP}};
  for (StopSignal& stop : stops) g_unix_signal_add(stop.signal, on_stop_signal, &stop);
  g_application_run(G_APPLICATION(app.gtk()), 0, nullptr);
  return app.exit_status();
}

}  // namespace lectorin
