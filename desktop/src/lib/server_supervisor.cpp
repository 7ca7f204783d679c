/*
 * Starts the server, hears of its end and its readiness from other threads, and turns both into
 * decisions on the main thread. An end travels through an idle callback to on_ended, which starts
 * a replacement or gives up; a readiness wait runs in a GTask worker and comes back through
 * on_ready. Both carry only a weak reference to the supervisor, so news that arrives after its
 * destruction is dropped.
 */
#include "server_supervisor.h"

#include <cstdio>

#include "dialogs.h"
#include "shell_texts.h"

namespace lectorin {
namespace {

// Carries one server's end from the drain's thread to deliver_end, which takes ownership and
// deletes it.
struct EndedServer {
  std::weak_ptr<ServerSupervisor*> supervisor;
  ProcessEvent end;
};

// The worker writes `outcome`, and the main thread reads it only after the task has returned, so
// no lock is needed. The share in `output` keeps an old server's ServerOutput alive after a
// restart; its address therefore cannot be reused, and on_ready can tell servers apart by address.
struct ReadinessWait {
  std::weak_ptr<ServerSupervisor*> supervisor;
  std::uint16_t port;
  std::shared_ptr<ServerOutput> output;
  Status outcome;
};

}  // namespace

ServerSupervisor::ServerSupervisor(Result<std::filesystem::path> executable_dir, std::optional<SidecarState>& sidecar,
                                   MenuLanguage language, SupervisorHooks hooks)
    : executable_dir_(std::move(executable_dir)), sidecar_(sidecar), language_(language), hooks_(std::move(hooks)) {}

ServerSupervisor::~ServerSupervisor() { stopping_ = true; }

ServerLaunchOptions ServerSupervisor::launch_options() {
  ServerLaunchOptions options;
  // A strong copy would keep alive_ from dying with the supervisor, and deliver_end would then
  // follow a dangling pointer.
  std::weak_ptr<ServerSupervisor*> supervisor = alive_;
  // On the drain's thread: the news is carried to the main thread.
  options.on_end = [supervisor](const ProcessEvent& end) { g_idle_add(deliver_end, new EndedServer{supervisor, end}); };
  return options;
}

Status ServerSupervisor::start(std::uint16_t port, std::function<void(Status outcome)> on_first_ready) {
  port_ = port;
  Result<SpawnedServer> spawned = spawn_local_server(executable_dir_, sidecar_, port, launch_options());
  // `on_first_ready` is not called in this case; the caller learns of the failure from the return
  // value alone.
  if (!spawned) return spawned.error();
  output_ = spawned.value().output;
  if (hooks_.server_spawned) hooks_.server_spawned(spawned.value().pid);
  first_ready_ = std::move(on_first_ready);
  await_ready();
  return std::nullopt;
}

gboolean ServerSupervisor::deliver_end(gpointer data) {
  std::unique_ptr<EndedServer> ended(static_cast<EndedServer*>(data));
  if (std::shared_ptr<ServerSupervisor*> supervisor = ended->supervisor.lock()) (*supervisor)->on_ended(ended->end);
  return G_SOURCE_REMOVE;
}

void ServerSupervisor::on_ended(const ProcessEvent&) {
  // Until on_ready has set watching_, an end neither counts against the budget nor restarts
  // anything.
  if (!watching_ || stopping_ || gave_up_) return;
  // Ends at 0, 10 and 20 seconds bring two restarts and then give_up. Were the third at 60, the
  // first would have left the window and the server would be started again.
  if (!budget_.allow_restart(RestartBudget::Clock::now())) return give_up();
  restart();
}

void ServerSupervisor::restart() {
  Result<SpawnedServer> spawned = spawn_local_server(executable_dir_, sidecar_, port_, launch_options());
  // A failed spawn gives up at once, whatever the budget still allows. output_ is still the
  // previous server's, so the dialog shows how that one ended.
  if (!spawned) {
    std::fprintf(stderr, "[sidecar] restart failed: %s\n", spawned.error().message.c_str());
    return give_up();
  }
  output_ = spawned.value().output;
  if (hooks_.server_spawned) hooks_.server_spawned(spawned.value().pid);
  await_ready();
}

void ServerSupervisor::await_ready() {
  // The readiness wait blocks, so it runs apart while the window stays alive.
  GTask* task = g_task_new(nullptr, nullptr, on_ready_result, nullptr);
  g_task_set_task_data(task, new ReadinessWait{alive_, port_, output_, std::nullopt},
                       [](gpointer data) { delete static_cast<ReadinessWait*>(data); });
  g_task_run_in_thread(task, wait_ready_in_thread);
  // The running task holds its own reference, so ours can go.
  g_object_unref(task);
}

void ServerSupervisor::wait_ready_in_thread(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* wait = static_cast<ReadinessWait*>(data);
  // Touches only the task's data, never the supervisor, which may be destroyed while this blocks.
  wait->outcome = wait_for_server(wait->port, *wait->output);
  g_task_return_boolean(task, TRUE);
}

void ServerSupervisor::on_ready_result(GObject*, GAsyncResult* result, gpointer) {
  auto* wait = static_cast<ReadinessWait*>(g_task_get_task_data(G_TASK(result)));
  if (std::shared_ptr<ServerSupervisor*> supervisor = wait->supervisor.lock()) {
    (*supervisor)->on_ready(*wait->output, wait->outcome);
  }
}

void ServerSupervisor::on_ready(const ServerOutput& server, Status outcome) {
  if (first_ready_) {
    // A first start that failed ends the shell; its server's end is no news.
    watching_ = !outcome;
    // Moved to a local, so the callable survives even if the call destroys the supervisor; no
    // member is used afterwards. A moved-from std::function has no specified state, hence the
    // explicit reset, which sends later results down the restart path.
    std::function<void(Status)> decided = std::move(first_ready_);
    first_ready_ = nullptr;
    decided(std::move(outcome));
    return;
  }
  // The wait of a server that ended meanwhile and was replaced says nothing of the current one.
  if (stopping_ || gave_up_ || &server != output_.get()) return;
  if (!outcome) {
    std::fprintf(stderr, "[sidecar] restarted on port %u\n", static_cast<unsigned>(port_));
    if (hooks_.server_restarted) hooks_.server_restarted();
    return;
  }
  // A server that ended has its end on the way, which decides what comes
  // next; one that never answered is ended, so that it does the same.
  if (!output_->end() && sidecar_) {
    // take() leaves `sidecar` without a handle until the next spawn replaces it. The kill makes
    // the drain report an end, which on_ended counts like any other.
    if (std::unique_ptr<ChildProcess> process = sidecar_->take()) process->kill();
  }
}

void ServerSupervisor::give_up() {
  // Nothing resets this, so later ends and readiness results are ignored.
  gave_up_ = true;
  const ShellTexts& texts = shell_texts(language_);
  MessageDialog dialog;
  dialog.title = texts.server_stopped_title;
  dialog.heading = texts.server_stopped_heading;
  dialog.text = texts.server_stopped_text;
  dialog.details = output_ ? server_failure_message(port_, *output_) : std::string();
  dialog.buttons = {{texts.close, GTK_RESPONSE_CLOSE}};
  std::fprintf(stderr, "[sidecar] the server keeps ending; it is not started again\n");
  show_message_dialog(hooks_.parent_window ? hooks_.parent_window() : nullptr, dialog, nullptr);
}

}  // namespace lectorin
