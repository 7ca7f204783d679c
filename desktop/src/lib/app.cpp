#include "app.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "application.h"
#include "crash_log.h"
#include "dialogs.h"
#include "fatal_error.h"
#include "input_method_x11.h"
#include "install_paths.h"
#include "menu.h"
#include "menu_language.h"
#include "page_events.h"
#include "permissions.h"
#include "server_port.h"
#include "shell_state.h"
#include "shell_texts.h"
#include "window_icon.h"

namespace lectorin {
namespace {

constexpr const char* kMainWindowTitle = "润文斋";
constexpr const char* kCloseRequestedScript = "window.dispatchEvent(new CustomEvent('lectorin:close-requested'))";

// Hands a script to the main window's page; nothing happens without the window.
void dispatch_to_window(Application& app, std::string_view script) {
  MainWindow* main = app.find_window(kMainWindowLabel);
  if (!main) return;
  std::string text(script);
  // Not awaited: the page runs it later, and an error is dropped.
  webkit_web_view_evaluate_javascript(main->web_view(), text.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

GtkWindow* main_gtk_window(Application& app) {
  MainWindow* main = app.find_window(kMainWindowLabel);
  return main ? main->window() : nullptr;
}

// The menu event handler: the shell's two items become page events.
void handle_menu_event(Application& app, std::string_view id) {
  if (std::optional<std::string_view> script = page_event_script(id)) dispatch_to_window(app, *script);
}

// Kept until the page takes it, and the page is told to look.
void notify_page(Application& app, nlohmann::json notice) {
  app.notices().add(std::move(notice));
  dispatch_to_window(app, kNoticeEventScript);
}

void reload_page(Application& app) {
  if (MainWindow* main = app.find_window(kMainWindowLabel)) webkit_web_view_reload(main->web_view());
}

// A crashed page leaves a blank window: it is loaded again, and its
// snapshots bring back the unsaved text. One that keeps crashing is left
// for the writer to decide.
void on_web_process_ended(Application& app, MenuLanguage language) {
  if (app.page_crashes().allow_restart(RestartBudget::Clock::now())) {
    app.notices().add(page_reloaded_notice());
    reload_page(app);
    return;
  }
  const ShellTexts& texts = shell_texts(language);
  MessageDialog dialog{texts.page_crashed_title,
                       texts.page_crashed_heading,
                       texts.page_crashed_text,
                       "",
                       {{texts.quit, GTK_RESPONSE_CLOSE}, {texts.reload, GTK_RESPONSE_ACCEPT}}};
  show_message_dialog(main_gtk_window(app), dialog, [&app](int response) {
    if (response == GTK_RESPONSE_ACCEPT) {
      app.notices().add(page_reloaded_notice());
      reload_page(app);
    } else {
      app.request_exit(0);
    }
  });
}

MainWindowHooks window_hooks(Application& app, MenuLanguage language) {
  MainWindowHooks hooks;
  hooks.close_requested = [&app] {
    app.close_request()->request();
    return false;  // the page answers, or its patience runs out
  };
  hooks.web_process_ended = [&app, language](WebKitWebProcessTerminationReason) {
    on_web_process_ended(app, language);
  };
  hooks.notify_page = [&app](nlohmann::json notice) { notify_page(app, std::move(notice)); };
  hooks.commands.take_notices = [&app] { return app.notices().take(); };
  hooks.commands.close_proceed = [&app] { app.close_request()->proceed(); };
  hooks.commands.close_wait = [&app] { app.close_request()->wait(); };
  hooks.commands.set_menu_language = [&app](MenuLanguage chosen) { set_application_menu_language(app.gtk(), chosen); };
  return hooks;
}

Status create_main_window(Application& app, const std::string& address,
                          const std::optional<std::filesystem::path>& web_data_dir, MenuLanguage language) {
  GErrorOut error;
  if (!g_uri_is_valid(address.c_str(), G_URI_FLAGS_NONE, error.out())) {
    return FatalError{"窗口地址无效（" + address + "）：" + error.message()};
  }
  MainWindowOptions options;
  options.label = kMainWindowLabel;
  options.title = kMainWindowTitle;
  options.address = address;
  options.web_data_dir = web_data_dir;
  options.language = language;
  app.open_window(options, window_hooks(app, language));
  return std::nullopt;
}

// Written to the crash log as before, and now shown too: a failed start
// must never be a program that silently does nothing.
void report_startup_failure(const std::string& error, MenuLanguage language) {
  std::string message = startup_failure_message(error);
  std::optional<std::filesystem::path> log = report_fatal_error(message);
  const ShellTexts& texts = shell_texts(language);
  StartupFailureText text = startup_failure_text(message, log, language);
  MessageDialog dialog{texts.startup_failure_title,
                       texts.startup_failure_heading,
                       text.explanation,
                       text.details,
                       {{texts.close, GTK_RESPONSE_CLOSE}}};
  run_message_dialog(nullptr, dialog);
}

// A start that failed after the event loop began: the window was never shown.
void fail_startup(Application& app, const std::string& error, MenuLanguage language) {
  report_startup_failure(error, language);
  app.request_exit(1);
}

void start_supervisor(Application& app, MenuLanguage language, const std::optional<std::filesystem::path>& state_dir) {
  SupervisorHooks hooks;
  hooks.server_spawned = [state_dir](pid_t pid) {
    if (state_dir) remember_server(*state_dir, pid);
  };
  hooks.server_restarted = [&app] { notify_page(app, server_restarted_notice()); };
  hooks.parent_window = [&app] { return main_gtk_window(app); };
  app.supervisor() = std::make_unique<ServerSupervisor>(own_executable_dir(), app.sidecar(), language, hooks);
}

// The whole start-up; gives the text of the first error.
std::optional<std::string> start_app(Application& app, MenuLanguage language) {
  install_application_menu(app.gtk(), language, app.menu_callbacks());

  // The page's origin carries the port; the same port every run keeps the
  // unsaved drafts in its local storage (see server_port.h).
  std::optional<std::filesystem::path> state_dir = shell_state_dir(process_environment());
  if (state_dir) prepare_state_dir(*state_dir);
  Result<std::uint16_t> port = choose_server_port(state_dir, standard_error_sink());
  if (!port) return setup_error_text(port.error());

  start_supervisor(app, language, state_dir);
  std::string address = "http://127.0.0.1:" + std::to_string(port.value()) + "/";
  auto on_ready = [&app, language](Status not_ready) {
    if (not_ready) return fail_startup(app, setup_error_text(*not_ready), language);
    if (MainWindow* main = app.find_window(kMainWindowLabel)) main->open_page();
  };
  if (Status failed = app.supervisor()->start(port.value(), on_ready)) return setup_error_text(*failed);
  // Made while the server starts; shown once it answers.
  if (Status failed = create_main_window(app, address, state_dir, language)) return setup_error_text(*failed);
  return std::nullopt;
}

struct Startup {
  Application* app;
  MenuLanguage language;
};

// The setup hook: runs once the event loop is ready, before any window exists.
void on_startup(GApplication*, gpointer data) {
  auto* startup = static_cast<Startup*>(data);
  Application& app = *startup->app;
  app.close_request() = std::make_unique<CloseRequest>([&app] { dispatch_to_window(app, kCloseRequestedScript); },
                                                       [&app] { app.request_exit(0); });
  if (std::optional<std::string> error = start_app(app, startup->language)) {
    fail_startup(app, *error, startup->language);
  }
}

// A second start of the application (the desktop's convention for one
// application id) comes here in the first one: its window comes forward.
void on_activate(GApplication*, gpointer data) {
  GtkWindow* window = main_gtk_window(*static_cast<Application*>(data));
  // Until the server answers the window stays hidden: it shows with its page.
  if (window && gtk_widget_get_visible(GTK_WIDGET(window))) gtk_window_present(window);
}

// The final run event: the loop is leaving.
void on_shutdown(GApplication*, gpointer data) {
  auto* app = static_cast<Application*>(data);
  if (app->supervisor()) app->supervisor()->stop_watching();
  cleanup_on_shutdown(app->sidecar(), RunEvent::Exit);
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
  callbacks.main_window = [&app] { return main_gtk_window(app); };
  // Quit asks the page first, as closing the window does.
  callbacks.quit = [&app] {
    if (app.close_request() && app.find_window(kMainWindowLabel)) {
      app.close_request()->request();
    } else {
      app.request_exit(0);
    }
  };
  callbacks.edit = [&app](const char* command) {
    if (MainWindow* main = app.find_window(kMainWindowLabel)) {
      webkit_web_view_execute_editing_command(main->web_view(), command);
    }
  };
}

}  // namespace

int run() {
  // Everything the shell and its web processes write (the page's storage
  // with the unsaved text, the remembered port) is the writer's alone.
  ::umask(077);
  g_set_prgname("lectorin");  // the window class, as the desktop entry names it
  // The page is drawn without the GPU (see main_window.cpp) and nothing of the
  // shell's own draws with OpenGL, so the display is opened without probing
  // OpenGL: that probe starts a driver (about 0.3 s with a software one)
  // before the server can be started. A GDK_GL of the writer's own is kept.
  g_setenv("GDK_GL", "disable", FALSE);
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("[lectorin] 无法构建应用程序上下文：无法连接图形显示（DISPLAY 或 WAYLAND_DISPLAY）\n", stderr);
    return 101;
  }
  keep_input_method_drawing();
  set_default_window_icon();

  Application app;
  Startup startup{&app, menu_language(process_environment())};
  connect_menu(app);
  g_signal_connect(app.gtk(), "startup", G_CALLBACK(on_startup), &startup);
  g_signal_connect(app.gtk(), "activate", G_CALLBACK(on_activate), &app);
  g_signal_connect(app.gtk(), "shutdown", G_CALLBACK(on_shutdown), &app);
  StopSignal stops[] = {{&app, SIGINT}, {&app, SIGTERM}, {&app, SIGHUP}};
  for (StopSignal& stop : stops) g_unix_signal_add(stop.signal, on_stop_signal, &stop);
  g_application_run(G_APPLICATION(app.gtk()), 0, nullptr);
  return app.exit_status();
}

}  // namespace lectorin
