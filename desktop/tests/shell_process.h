#pragma once
// Runs the real shell for a test: a private install tree (the shell copied
// into bin/, a server of the test's choice beside it), its own home folder,
// and the shell's exit status and standard error afterwards.
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace lectorin {

class ShellInstall {
 public:
  ShellInstall();  // <root>/bin/lectorin, <root>/home, <root>/tmp
  const std::filesystem::path& root() const { return temp_.path(); }
  std::filesystem::path bin() const { return root() / "bin"; }
  std::filesystem::path home() const { return root() / "home"; }
  std::filesystem::path web_root() const { return root() / "share" / "lectorin" / "dist-h5"; }
  std::filesystem::path report() const { return root() / "report.txt"; }

  // lectorin-server beside the shell: a link to a real program, or a script.
  void link_server(const std::filesystem::path& program) const;
  void write_server_script(const std::string& body) const;

  // The environment of a shell run on `display`: everything in the test's
  // folder, no keyring, no accessibility bus.
  std::map<std::string, std::string> environment(const std::string& display) const;

 private:
  TempDir temp_;
};

// Lays out `install` as an installed app with the real server and the front
// end's build.
void link_real_app(const ShellInstall& install, const std::filesystem::path& server,
                   const std::filesystem::path& web_build);

// How the test talks to the shell: not at all, or through pipes on its
// standard input and output (the journey shell's page test hook).
enum class ShellStreams { None, Pipes };

class ShellProcess {
 public:
  ShellProcess(const ShellInstall& install, const std::map<std::string, std::string>& environment,
               ShellStreams streams = ShellStreams::None);
  ~ShellProcess();  // kills a shell still running
  ShellProcess(const ShellProcess&) = delete;
  ShellProcess& operator=(const ShellProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The exit status (128 + signal when killed), or none while it runs after `seconds`.
  std::optional<int> wait_for_exit(double seconds);
  std::string standard_error() const;

  // With pipes: the next line the shell writes on standard output (without
  // its end), waiting up to `seconds`; none on timeout or when the output ends.
  std::optional<std::string> read_line(double seconds);
  // With pipes: writes `line` and a line end to the shell's standard input.
  void send_line(const std::string& line);

 private:
  pid_t pid_ = -1;
  std::filesystem::path stderr_file_;
  std::optional<int> status_;
  int input_fd_ = -1;   // the shell's standard input, our end
  int output_fd_ = -1;  // the shell's standard output, our end
  std::string output_;  // read but not yet handed out
};

// Processes whose parent is `parent` and whose name is `name`.
std::vector<pid_t> children_named(pid_t parent, const std::string& name);

// Waits until `pid` has ended, reaping it when it became our child (the test
// process is a subreaper, so orphans come to it).
bool wait_until_gone(pid_t pid, double seconds);

// Makes orphaned descendants our children, so their end can be observed.
void become_subreaper();

// The lines a test page server wrote.
class ReportFile {
 public:
  explicit ReportFile(std::filesystem::path path) : path_(std::move(path)) {}
  std::vector<std::string> lines() const;
  // Waits up to `seconds` for a line beginning with `prefix`.
  std::optional<std::string> wait_for(const std::string& prefix, double seconds) const;
  bool contains(const std::string& line) const;

 private:
  std::filesystem::path path_;
};

std::string read_text(const std::filesystem::path& path);

}  // namespace lectorin
