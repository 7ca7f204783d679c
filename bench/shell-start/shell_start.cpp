// bench/shell-start: how long the desktop app takes from launch to the first
// paint of the home page, with the real server and front end, and how much
// memory the shell and its web process hold once started. Prints figures
// against the targets; never fails on them.
//
// Usage: shell_start_bench [RUNS]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "shell_process.h"
#include "x_session.h"

namespace {

using lectorin::children_named;
using lectorin::ShellInstall;
using lectorin::ShellProcess;
using lectorin::XConnection;
using lectorin::Xvfb;
using Clock = std::chrono::steady_clock;

constexpr double kTargetSeconds = 0.8;
constexpr double kTargetShellMegabytes = 60.0;
constexpr int kMenuBarRows = 40;  // the page starts below the menu bar

// Memory of a process in MiB from /proc/<pid>/smaps_rollup: resident (RSS),
// proportional (PSS: shared pages divided among their users) and private.
struct Memory {
  // The zero defaults let a process whose figures could not be read add nothing to a sum.
  double resident = 0, proportional = 0, unshared = 0;
  Memory& operator+=(const Memory& other) {
    resident += other.resident;
    proportional += other.proportional;
    unshared += other.unshared;
    return *this;
  }
};

// Scans the file line by line and picks out the wanted figures by prefix. If the file cannot be
// opened, because the process has already ended for example, the loop body never runs and the
// result is all zeros, not an error.
Memory memory_of(pid_t pid) {
  Memory memory;
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(rollup, line);) {
    // Called only on a line whose prefix matched. std::stod skips the padding after the colon and
    // stops at the unit, and the kernel reports kB, so "Rss:   51200 kB" gives 50.0 MiB.
    auto value = [&line] { return std::stod(line.substr(line.find(':') + 1)) / 1024.0; };
    if (line.rfind("Rss:", 0) == 0) memory.resident = value();
    if (line.rfind("Pss:", 0) == 0) memory.proportional = value();
    // Private memory is spread over two lines, clean and dirty, so these are added up where the
    // others are assigned.
    if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0) memory.unshared += value();
  }
  return memory;
}

// In the summed RSS a page shared by two of the processes counts twice; the summed PSS does not
// have this overlap.
Memory memory_of(const std::vector<pid_t>& pids) {
  Memory total;
  for (pid_t pid : pids) total += memory_of(pid);
  return total;
}

// Takes its own copy, so sorting leaves the caller's run order alone. The list must not be empty:
// main returns before the first call when no run painted. An even count averages the middle two:
// 0.7, 0.8, 0.9, 1.0 gives 0.85.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Run {
  // A negative time means the event was not seen before the wait ended.
  double seconds_to_window = -1;  // the server answered and the window is mapped
  double seconds_to_paint = -1;   // the home page shows in it
  Memory shell, web, network;
};

// Starts one shell, polls the display until the page paints or the wait runs out, reads memory,
// then closes the shell so that the next run can use the same installation and display.
Run run_once(const Xvfb& xvfb, XConnection& x, const ShellInstall& install) {
  Run run;
  // Taken before the environment is built and the process launched, so both count towards the
  // start time.
  Clock::time_point start = Clock::now();
  std::map<std::string, std::string> environment = install.environment(xvfb.display());
  // WebKit's own switches (WEBKIT_DISABLE_COMPOSITING_MODE=1, …) pass through, to compare renderers.
  for (char** variable = environ; *variable; ++variable) {
    std::string entry(*variable);
    // Applied over the installation's own environment, so a variable of the same name is replaced.
    // The split is at the first '=', which keeps any later '=' in the value.
    if (entry.rfind("WEBKIT_", 0) == 0)
      environment[entry.substr(0, entry.find('='))] = entry.substr(entry.find('=') + 1);
  }
  ShellProcess shell(install, environment);
  // After 30 seconds without a paint the loop simply ends; memory is still read and the shell
  // still closed.
  while (Clock::now() - start < std::chrono::seconds(30)) {
    std::optional<Window> window = x.find_window(shell.pid());
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // Only the first sighting counts; later polls must not move the time forward.
    if (window && run.seconds_to_window < 0) run.seconds_to_window = elapsed;
    if (window && x.shows_content(*window, kMenuBarRows)) {
      run.seconds_to_paint = elapsed;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Memory once the page has settled.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  // Has to come before the window is closed: the figures and the child processes are gone once the
  // shell exits.
  run.shell = memory_of(shell.pid());
  run.web = memory_of(children_named(shell.pid(), "WebKitWebProcess"));
  run.network = memory_of(children_named(shell.pid(), "WebKitNetworkProcess"));
  if (std::optional<Window> window = x.find_window(shell.pid())) x.close(*window);
  shell.wait_for_exit(20);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number becomes 0 in std::atoi, and the lower bound turns that or a negative
  // count into one run. The default is odd, so with every run painted the median is a measured
  // value and not an average.
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  lectorin::become_subreaper();
  Xvfb xvfb;
  XConnection x(xvfb.display());
  ShellInstall install;
  lectorin::link_real_app(install, LECTORIN_SERVER_BINARY, LECTORIN_WEB_BUILD);
  if (!std::filesystem::exists(install.web_root() / "index.html")) {
    std::printf("note: no front-end build in %s; measuring the server's placeholder page\n", LECTORIN_WEB_BUILD);
  }

  // Filled together, one entry per painted run.
  std::vector<double> window_seconds, paint_seconds, shell_rss, shell_pss, shell_private, web_rss, web_pss, network_rss;
  std::printf("shell-start: %d runs (the first one creates the database)\n", runs);
  for (int i = 0; i < runs; ++i) {
    Run run = run_once(xvfb, x, install);
    std::printf(
        "  run %d: window %.3f s, first paint %.3f s; shell RSS %.1f / PSS %.1f / private %.1f MiB; "
        "web process RSS %.1f / PSS %.1f MiB; network process RSS %.1f MiB\n",
        i + 1, run.seconds_to_window, run.seconds_to_paint, run.shell.resident, run.shell.proportional,
        run.shell.unshared, run.web.resident, run.web.proportional, run.network.resident);
    // A run without a paint is printed above but kept out of the medians, where its -1 would pull
    // the times down. A painted run always has a window time too, since both are set from the same
    // window lookup.
    if (run.seconds_to_paint < 0) continue;
    window_seconds.push_back(run.seconds_to_window);
    paint_seconds.push_back(run.seconds_to_paint);
    shell_rss.push_back(run.shell.resident);
    shell_pss.push_back(run.shell.proportional);
    shell_private.push_back(run.shell.unshared);
    web_rss.push_back(run.web.resident);
    web_pss.push_back(run.web.proportional);
    network_rss.push_back(run.network.resident);
  }
  // Guards median and std::min_element below, which both need at least one value.
  if (paint_seconds.empty()) {
    std::printf("shell-start: the home page never painted\n");
    return 1;
  }
  // Targets are compared with the unrounded medians, so 0.8004 s prints as 0.800 and is still
  // marked MISSED.
  auto mark = [](bool met) { return met ? "met" : "MISSED"; };
  double paint = median(paint_seconds), shell = median(shell_rss);
  std::printf("medians of %zu runs:\n", paint_seconds.size());
  std::printf("  launch to window:                    %6.3f s\n", median(window_seconds));
  std::printf("  launch to first paint of home page:  %6.3f s     target ≤ %.1f s    %s\n", paint, kTargetSeconds,
              mark(paint <= kTargetSeconds));
  std::printf("  (fastest run: %.3f s; a busy machine shows in the spread)\n",
              *std::min_element(paint_seconds.begin(), paint_seconds.end()));
  std::printf("  shell RSS:                           %6.1f MiB   target < %.0f MiB   %s\n", shell,
              kTargetShellMegabytes, mark(shell < kTargetShellMegabytes));
  // Each median is taken on its own, so two figures on one line may come from different runs.
  std::printf("  shell PSS / private:                 %6.1f / %.1f MiB\n", median(shell_pss), median(shell_private));
  std::printf("  web process RSS / PSS:               %6.1f / %.1f MiB\n", median(web_rss), median(web_pss));
  std::printf("  network process RSS:                 %6.1f MiB\n", median(network_rss));
  return 0;
}
