#pragma once
// The application around the event loop: its windows by label, the state it
// shares with the run events, and the exit status it will end with.
#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "close_request.h"
#include "gobject_ptr.h"
#include "main_window.h"
#include "menu.h"
#include "page_notices.h"
#include "restart_budget.h"
#include "server_supervisor.h"
#include "sidecar.h"

namespace lectorin {

class Application {
 public:
  Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  GtkApplication* gtk() const { return application_.get(); }

  // Opens a window and registers it under its label until it is closed.
  void open_window(const MainWindowOptions& options, MainWindowHooks hooks);
  MainWindow* find_window(std::string_view label) const;

  // Ends the event loop; the process will exit with `status`.
  void request_exit(int status);
  int exit_status() const { return exit_status_; }

  // Registered once, right after the local server is spawned.
  std::optional<SidecarState>& sidecar() { return sidecar_; }

  MenuCallbacks& menu_callbacks() { return menu_callbacks_; }

  // What waits for the page to take it.
  PageNotices& notices() { return notices_; }
  // How often the page's web process may crash before the writer is asked.
  RestartBudget& page_crashes() { return page_crashes_; }
  // Set once by start-up; present while the server runs.
  std::unique_ptr<ServerSupervisor>& supervisor() { return supervisor_; }
  // Set once by start-up, with what asks the page before the window closes.
  std::unique_ptr<CloseRequest>& close_request() { return close_request_; }

 private:
  GObjectPtr<GtkApplication> application_;
  std::map<std::string, MainWindow*, std::less<>> windows_;  // open windows by label
  std::vector<std::unique_ptr<MainWindow>> owned_windows_;   // kept until the application ends
  std::optional<SidecarState> sidecar_;
  MenuCallbacks menu_callbacks_;
  PageNotices notices_;
  RestartBudget page_crashes_{3, std::chrono::seconds(60)};
  std::unique_ptr<ServerSupervisor> supervisor_;
  std::unique_ptr<CloseRequest> close_request_;
  int exit_status_ = 0;
};

}  // namespace lectorin
