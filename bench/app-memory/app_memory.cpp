// bench/app-memory: the memory of the whole desktop app with the benchmark
// novel (1,000,000 characters) open in the editor: the shell, its web and
// network processes and the server, each process's RSS and PSS and the sum
// of the PSS against the target. Runs the journey shell (the shipped shell
// plus the page test hook, which lets the bench open the novel in the page).
// Prints figures; never fails on them.
//
// Usage: app_memory_bench
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell_process.h"
#include "x_session.h"

namespace {

using lectorin::children_named;
using lectorin::ShellInstall;
using lectorin::ShellProcess;
using lectorin::ShellStreams;
using lectorin::XConnection;
using lectorin::Xvfb;

constexpr double kTargetMegabytes = 200.0;
constexpr double kPageSeconds = 60.0;  // the page loads, or the novel opens
constexpr int kSettleSeconds = 3;      // the page settles before memory is read

// In the page, on its first load: asks the bench for the novel's id, opens
// it, and says so once the sidebar is drawn and the editor shows the text
// (the whole novel, read-only, when the writer has no last view of it).
constexpr const char* kPageScript = R"(
(async function () {
  if (journeyLoad !== 1) return;
  const send = (text) => window.webkit.messageHandlers.lectorinTest.postMessage(text);
  const docId = await send("wait docId");
  location.hash = "#/pages/edit/index?docId=" + encodeURIComponent(docId);
  const open = () =>
    document.querySelector(".chapter-block") &&
    document.querySelector(".fulltext-row .row-count") &&
    (document.querySelector(".editor-readonly")?.textContent.length ?? 0) > 1000000;
  while (!open()) await new Promise((resolve) => setTimeout(resolve, 50));
  send("open");
})();
)";

struct Memory {
  double resident = 0, proportional = 0;
};

Memory memory_of(const std::vector<pid_t>& pids) {
  Memory total;
  for (pid_t pid : pids) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
      double value = line.find(':') == std::string::npos ? 0 : std::stod(line.substr(line.find(':') + 1)) / 1024.0;
      if (line.rfind("Rss:", 0) == 0) total.resident += value;
      if (line.rfind("Pss:", 0) == 0) total.proportional += value;
    }
  }
  return total;
}

// The PORT the shell gave its server, from the server's environment.
std::optional<std::string> server_port(pid_t server) {
  std::ifstream environ_file("/proc/" + std::to_string(server) + "/environ", std::ios::binary);
  for (std::string entry; std::getline(environ_file, entry, '\0');) {
    if (entry.rfind("PORT=", 0) == 0) return entry.substr(5);
  }
  return std::nullopt;
}

// Builds the benchmark novel through the server on `port`; gives its id.
std::optional<std::string> build_novel(const std::string& port) {
  std::string command = std::string("node '") + LECTORIN_SOURCE_DIR + "/bench/lib/novel.mjs' http://127.0.0.1:" + port;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  if (::pclose(pipe) != 0) return std::nullopt;
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  std::size_t last_line = output.rfind('\n');
  return last_line == std::string::npos ? output : output.substr(last_line + 1);
}

std::optional<std::string> wait_for_message(ShellProcess& shell, const std::string& message, double seconds) {
  while (std::optional<std::string> line = shell.read_line(seconds)) {
    if (*line == "[journey] " + message) return line;
  }
  return std::nullopt;
}

int fail(const char* why) {
  std::printf("app-memory: %s\n", why);
  return 1;
}

}  // namespace

int main() {
  ::signal(SIGPIPE, SIG_IGN);
  lectorin::become_subreaper();
  Xvfb xvfb;
  XConnection x(xvfb.display());
  ShellInstall install;
  lectorin::link_real_app(install, LECTORIN_SERVER_BINARY, LECTORIN_WEB_BUILD);
  std::filesystem::path script = install.root() / "open-novel.js";
  std::ofstream(script) << kPageScript;
  std::map<std::string, std::string> environment = install.environment(xvfb.display());
  environment["LECTORIN_TEST_SCRIPT"] = script.string();

  ShellProcess shell(install, environment, ShellStreams::Pipes);
  if (!wait_for_message(shell, "wait docId", kPageSeconds)) return fail("the page never loaded");
  std::vector<pid_t> servers = children_named(shell.pid(), "lectorin-server");
  std::optional<std::string> port = servers.empty() ? std::nullopt : server_port(servers.front());
  if (!port) return fail("no server found beside the shell");
  std::optional<std::string> doc_id = build_novel(*port);
  if (!doc_id) return fail("the benchmark novel could not be built");
  shell.send_line(*doc_id);
  if (!wait_for_message(shell, "open", kPageSeconds)) return fail("the novel never opened");
  std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));

  struct Part {
    const char* name;
    Memory memory;
  };
  std::vector<Part> parts = {
      {"shell", memory_of({shell.pid()})},
      {"web process", memory_of(children_named(shell.pid(), "WebKitWebProcess"))},
      {"network process", memory_of(children_named(shell.pid(), "WebKitNetworkProcess"))},
      {"server", memory_of(servers)},
  };
  Memory total;
  std::printf("app-memory: the benchmark novel open in the editor\n");
  for (const Part& part : parts) {
    std::printf("  %s RSS / PSS:   %.1f / %.1f MiB\n", part.name, part.memory.resident, part.memory.proportional);
    total.resident += part.memory.resident;
    total.proportional += part.memory.proportional;
  }
  std::printf("  whole app RSS:   %.1f MiB\n", total.resident);
  std::printf("  whole app PSS:   %.1f MiB   target ≤ %.0f MiB   %s\n", total.proportional, kTargetMegabytes,
              total.proportional <= kTargetMegabytes ? "met" : "MISSED");
  if (std::optional<Window> window = x.find_window(shell.pid())) x.close(*window);
  shell.wait_for_exit(20);
  return 0;
}
