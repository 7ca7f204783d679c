#include "application.h"

namespace lectorin {
namespace {

// One identifier for the application, its desktop entry, icons and metadata.
constexpr const char* kApplicationId = "org.lectorin.Lectorin";

}  // namespace

Application::Application()
    // Unique, as the desktop expects of one application id: a second start
    // presents the first window instead of opening a second one on the same
    // database with a server of its own.
    : application_(gtk_application_new(kApplicationId, G_APPLICATION_DEFAULT_FLAGS)) {}

void Application::open_window(const MainWindowOptions& options, MainWindowHooks hooks) {
  auto lookup = [this](std::string_view label) -> GtkWindow* {
    MainWindow* window = find_window(label);
    return window ? window->window() : nullptr;
  };
  auto window = std::make_unique<MainWindow>(application_.get(), options, lookup, std::move(hooks));
  std::string label = options.label;
  // Forgotten by label at once; the object itself is freed with the application,
  // since this runs inside the window's own destroy signal.
  window->on_destroyed([this, label] { windows_.erase(label); });
  windows_[label] = window.get();
  owned_windows_.push_back(std::move(window));
}

MainWindow* Application::find_window(std::string_view label) const {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second;
}

void Application::request_exit(int status) {
  exit_status_ = status;
  // The server's end that follows is ours, not one to restart.
  if (supervisor_) supervisor_->stop_watching();
  g_application_quit(G_APPLICATION(application_.get()));
}

}  // namespace lectorin
