#pragma once
// The main window: a web view kept on our own server, with the page bridge.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "download_saver.h"
#include "gobject_ptr.h"
#include "menu_language.h"
#include "page_bridge.h"
#include "permissions.h"

namespace lectorin {

struct MainWindowOptions {
  std::string label;    // "main"
  std::string title;    // "润文斋"
  std::string address;  // the local server's home page
  // Where the page's local storage is kept between runs; in memory when absent.
  std::optional<std::filesystem::path> web_data_dir;
  int width = 1280, height = 820;
  int min_width = 960, min_height = 620;
  MenuLanguage language = MenuLanguage::Chinese;  // of the shell's own dialogs
};

// What the window asks of the application.
struct MainWindowHooks {
  // The writer asks to close the window; true lets it close now.
  std::function<bool()> close_requested;
  // The page's web process ended without being asked to.
  std::function<void(WebKitWebProcessTerminationReason reason)> web_process_ended;
  // Something for the page to hear (where a download went).
  std::function<void(nlohmann::json notice)> notify_page;
  ShellCommands commands;
};

class MainWindow {
 public:
  // Creates the window of `application`, hidden, and starts its web process
  // on an empty page of the server's origin, so that both are ready by the
  // time the server answers.
  MainWindow(GtkApplication* application, const MainWindowOptions& options, WindowLookup find_window,
             MainWindowHooks hooks);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // The server answers: the page `options.address` loads and the window shows.
  void open_page();

  GtkWindow* window() const { return window_.get(); }
  WebKitWebView* web_view() const { return view_.get(); }

  // Called when the toolkit destroys the window (the user closed it).
  void on_destroyed(std::function<void()> callback) { destroyed_ = std::move(callback); }

 private:
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer self);
  static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
  static gboolean on_delete(GtkWidget* window, GdkEvent* event, gpointer self);
  static void on_destroy(GtkWidget* window, gpointer self);

  GObjectPtr<GtkWindow> window_;
  GObjectPtr<WebKitWebView> view_;
  std::string address_;
  std::string origin_;
  MainWindowHooks hooks_;
  std::unique_ptr<PageBridge> bridge_;
  std::unique_ptr<DownloadSaver> downloads_;
  std::function<void()> destroyed_;
  std::vector<SignalConnection> connections_;
};

// Whether developer tools may be opened: only when LECTORIN_DEVTOOLS=1.
bool developer_extras_enabled();

}  // namespace lectorin
