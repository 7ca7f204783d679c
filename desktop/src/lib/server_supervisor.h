#pragma once
// Keeps the local server running while the window is open. A server that
// ends by itself is started again on the same port, so the page keeps its
// origin and its unsaved text, and the page is told; one that keeps ending
// (three times within a minute) is left stopped and the writer is told why,
// with what it last wrote. Main thread only, apart from the end callback
// it hands to each server's drain.
#include <gtk/gtk.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "fatal_error.h"
#include "menu_language.h"
#include "restart_budget.h"
#include "server_launch.h"

namespace lectorin {

struct SupervisorHooks {
  std::function<void(pid_t pid)> server_spawned;  // each start, to be remembered
  std::function<void()> server_restarted;         // tell the page
  std::function<GtkWindow*()> parent_window;      // for the dialog
};

class ServerSupervisor {
 public:
  ServerSupervisor(Result<std::filesystem::path> executable_dir, std::optional<SidecarState>& sidecar,
                   MenuLanguage language, SupervisorHooks hooks);
  ~ServerSupervisor();
  ServerSupervisor(const ServerSupervisor&) = delete;
  ServerSupervisor& operator=(const ServerSupervisor&) = delete;

  // The first start. A server that cannot be spawned fails at once; its
  // readiness is awaited apart, so the window can be made meanwhile, and
  // `on_first_ready` hears on the main thread whether it answered.
  Status start(std::uint16_t port, std::function<void(Status outcome)> on_first_ready);
  // The shell is closing: the server's end is ours, not a failure.
  void stop_watching() { stopping_ = true; }

 private:
  ServerLaunchOptions launch_options();
  void on_ended(const ProcessEvent& end);  // main thread
  void restart();
  void await_ready();  // of the current server, on a thread of its own
  // Main thread, after a readiness wait for the server of `server`.
  void on_ready(const ServerOutput& server, Status outcome);
  void give_up();

  static gboolean deliver_end(gpointer data);
  static void wait_ready_in_thread(GTask* task, gpointer source, gpointer data, GCancellable* cancellable);
  static void on_ready_result(GObject* source, GAsyncResult* result, gpointer data);

  const Result<std::filesystem::path> executable_dir_;
  std::optional<SidecarState>& sidecar_;
  const MenuLanguage language_;
  SupervisorHooks hooks_;
  std::uint16_t port_ = 0;
  std::shared_ptr<ServerOutput> output_;  // the current server's
  RestartBudget budget_{3, std::chrono::seconds(60)};
  std::function<void(Status outcome)> first_ready_;  // until the first start is decided
  bool watching_ = false;                            // from the first start's success on
  bool stopping_ = false;
  bool gave_up_ = false;
  // Callbacks that reach the main thread later look at this first: it dies with us.
  std::shared_ptr<ServerSupervisor*> alive_ = std::make_shared<ServerSupervisor*>(this);
};

}  // namespace lectorin
