// lectorin-server: the local server that keeps the writer's documents and
// settings and serves the front end on a loopback port.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "http/api_server.h"
#include "process/parent_watch.h"
#include "server_config.h"
#include "settings/settings_store.h"
#include "storage/data_service.h"

namespace {

// Stops the server cleanly on SIGINT or SIGTERM, so the database is closed
// and the backup thread joined. (The shell kills us with SIGKILL, which the
// database survives by design.)
std::thread watch_stop_signals(lectorin::ApiServer& server) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return std::thread([&server, signals] {
    int received = 0;
    sigwait(&signals, &received);
    server.stop();
  });
}

}  // namespace

int main() {
  const pid_t parent = ::getppid();
  std::signal(SIGPIPE, SIG_IGN);
  // Everything the server writes (the database, its journals, backups) is
  // the writer's alone, whatever the session's file-creation mask says.
  ::umask(077);
  std::string error;
  auto config = lectorin::read_server_config(std::getenv, error);
  if (!config) {
    std::cerr << "lectorin-server: " << error << std::endl;
    return 2;
  }

  lectorin::SettingsStore settings(config->config_dir, config->default_data_dir);
  settings.load();
  lectorin::DataService data(settings.data_dir(), settings.data_dir_is_default());
  settings.note_data_dir_in_use(data.data_dir());
  lectorin::AiGateway ai(data, settings);
  lectorin::ApiServer server(data, settings, ai, config->web_root);

  int port = server.bind(config->host, config->port);
  if (port < 0) {
    std::cerr << "lectorin-server: cannot listen on " << config->host << ":" << config->port << std::endl;
    return 1;
  }
  // Signals are blocked before any other thread starts, so only the watcher gets them.
  std::thread stopper = watch_stop_signals(server);
  // A parent that dies, or lets go of our standard input, stops us the same way.
  lectorin::watch_parent(SIGTERM, [] { ::kill(::getpid(), SIGTERM); });
  if (::getppid() != parent) ::kill(::getpid(), SIGTERM);  // it died before the watch began

  std::cout << "lectorin-server listening on http://" << config->host << ":" << port << "/" << std::endl;
  std::cout << "data directory: " << data.data_dir().string() << std::endl;
  // The port answers at once; calls wait until the database is open.
  std::thread opener([&data] { data.open(); });
  bool served = server.listen();
  opener.join();
  stopper.detach();
  return served ? 0 : 1;
}
