/*
 * Builds a throwaway install tree, runs the shell in it and watches it from outside. A
 * ShellInstall is made first and given a server; ShellProcess then forks, wires up the streams and
 * executes the copied shell with exactly the environment it was handed. Later calls poll: for
 * lines on the pipe, for the exit status, for processes in /proc or for lines in the report file.
 * Once status_ is set the shell has been reaped, and its pid must not be signalled any more.
 */
#include "shell_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace lectorin {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text. children_named relies on this when a process
// ends between the listing and the read.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

ShellInstall::ShellInstall() {
  fs::create_directories(bin());
  fs::create_directories(home());
  fs::create_directories(root() / "tmp");
  fs::create_directories(root() / "runtime");
  // Mode 0700, since a runtime directory is meant to be open to its owner alone.
  fs::permissions(root() / "runtime", fs::perms::owner_all);
  // A copy, not a link: the shell finds its server beside its own real path.
  fs::copy_file(LECTORIN_SHELL_BINARY, bin() / "lectorin");
}

void ShellInstall::link_server(const fs::path& program) const {
  fs::create_symlink(program, bin() / "lectorin-server");
}

void ShellInstall::write_server_script(const std::string& body) const {
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before it is made executable.
  std::ofstream(bin() / "lectorin-server") << "#!/bin/sh\n" << body << "\n";
  fs::permissions(bin() / "lectorin-server", fs::perms::owner_all);
}

// This map becomes the whole environment of the shell; of the test's own variables only PATH is
// taken over.
std::map<std::string, std::string> ShellInstall::environment(const std::string& display) const {
  const char* path = std::getenv("PATH");
  return {
      {"PATH", path ? path : "/usr/bin:/bin"},
      {"DISPLAY", display},
      {"GDK_BACKEND", "x11"},
      {"HOME", home().string()},
      {"TMPDIR", (root() / "tmp").string()},
      {"XDG_RUNTIME_DIR", (root() / "runtime").string()},
      {"XDG_CONFIG_HOME", (home() / ".config").string()},
      {"XDG_DATA_HOME", (home() / ".local/share").string()},
      {"XDG_CACHE_HOME", (home() / ".cache").string()},
      {"LECTORIN_CONFIG_DIR", (root() / "config").string()},
      {"LECTORIN_NO_KEYRING", "1"},
      {"LECTORIN_TEST_REPORT", report().string()},
      {"NO_AT_BRIDGE", "1"},
      {"LANG", "C.UTF-8"},
  };
}

void link_real_app(const ShellInstall& install, const fs::path& server, const fs::path& web_build) {
  install.link_server(server);
  // Only the parent is created, because the link itself has to take the last name in the path.
  fs::create_directories(install.web_root().parent_path());
  fs::create_directory_symlink(web_build, install.web_root());
}

ShellProcess::ShellProcess(const ShellInstall& install, const std::map<std::string, std::string>& environment,
                           ShellStreams streams)
    : stderr_file_(install.root() / "shell-stderr.txt") {
  std::vector<std::string> entries;
  for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
  // Filled in a second pass: adding to entries can move its strings, which would leave earlier
  // pointers dangling. It is also done before the fork, so the child need not allocate.
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = (install.bin() / "lectorin").string();
  std::string errors = stderr_file_.string();
  std::string folder = install.root().string();
  int to_shell[2] = {-1, -1}, from_shell[2] = {-1, -1};
  // Close-on-exec keeps the test's pipe ends out of the shell and of others started later. The
  // copies dup2 makes on 0 and 1 do not carry the flag, so those stay open.
  if (streams == ShellStreams::Pipes && (::pipe2(to_shell, O_CLOEXEC) != 0 || ::pipe2(from_shell, O_CLOEXEC) != 0)) {
    throw std::runtime_error("pipe failed");
  }

  pid_ = ::fork();
  if (pid_ == 0) {
    int error_fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Without pipes the shell reads end of file at once and its standard output is dropped.
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(streams == ShellStreams::Pipes ? to_shell[0] : null, 0);
    ::dup2(streams == ShellStreams::Pipes ? from_shell[1] : null, 1);
    ::dup2(error_fd, 2);
    // Status 126 means the folder could not be entered, 127 that the program could not be
    // executed. _exit leaves the buffers and exit handlers copied from the test process alone.
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    char* argv[] = {program.data(), nullptr};
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }
  // The parent must drop the shell's ends: while it held the writing end, read_line would never
  // see the output end.
  if (streams == ShellStreams::Pipes) {
    ::close(to_shell[0]);
    ::close(from_shell[1]);
    input_fd_ = to_shell[1];
    output_fd_ = from_shell[0];
  }
}

ShellProcess::~ShellProcess() {
  if (input_fd_ >= 0) ::close(input_fd_);
  if (output_fd_ >= 0) ::close(output_fd_);
  // A reaped pid may already belong to another process, and after a failed fork pid_ is -1, which
  // kill would take as every process it may signal.
  if (status_ || pid_ <= 0) return;
  // A test that failed half-way: stop the shell and the server it started, which would outlive it.
  std::vector<pid_t> servers = children_named(pid_, "lectorin-server");
  // Collected while the shell still runs, since its children get another parent when it dies.
  for (pid_t sleeper : children_named(pid_, "sleep")) servers.push_back(sleeper);
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  for (pid_t server : servers) ::kill(server, SIGKILL);
}

std::optional<int> ShellProcess::wait_for_exit(double seconds) {
  // Even with 0 seconds the status is checked once, so wait_for_exit(0) asks whether the shell is
  // still running.
  for (int waited = 0; !status_ && waited <= seconds * 1000; waited += 20) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // A shell ended by SIGKILL, signal 9, gives 128 + 9 = 137. The value is kept, and later
      // calls return it without waiting.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  return status_;
}

std::string ShellProcess::standard_error() const { return read_text(stderr_file_); }

std::optional<std::string> ShellProcess::read_line(double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  for (;;) {
    // Lines already buffered are handed out first, even when the time is up or the shell has
    // closed its output.
    std::size_t end = output_.find('\n');
    if (end != std::string::npos) {
      std::string line = output_.substr(0, end);
      output_.erase(0, end + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (output_fd_ < 0 || left.count() <= 0) return std::nullopt;
    pollfd ready{output_fd_, POLLIN, 0};
    // After a timeout or an interrupting signal the loop goes round and works out the time left
    // again.
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    ssize_t got = ::read(output_fd_, buffer, sizeof buffer);
    // Text after the last line end stays in output_ and is not returned as a line.
    if (got <= 0) return std::nullopt;
    output_.append(buffer, static_cast<std::size_t>(got));
  }
}

void ShellProcess::send_line(const std::string& line) {
  std::string text = line + "\n";
  // A partial write counts as failure too, because the shell would wait for the rest of the line.
  if (input_fd_ < 0 || ::write(input_fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("cannot write to the shell");
  }
}

std::vector<pid_t> children_named(pid_t parent, const std::string& name) {
  std::vector<pid_t> found;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    std::string pid_text = entry.path().filename().string();
    if (pid_text.find_first_not_of("0123456789") != std::string::npos) continue;
    // /proc/<pid>/stat: "pid (comm) state ppid ..."; comm may hold spaces, so read from the last ')'.
    std::string stat = read_text(entry.path() / "stat");
    std::size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::string comm = stat.substr(open + 1, close - open - 1);
    std::istringstream rest(stat.substr(close + 1));
    char state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    // The kernel keeps 15 characters of a name: "WebKitWebProcess" has 16 and is listed as
    // "WebKitWebProces", while "lectorin-server" just fits.
    if (ppid == parent && comm == name.substr(0, 15)) found.push_back(std::stoi(pid_text));
  }
  return found;
}

bool wait_until_gone(pid_t pid, double seconds) {
  for (int waited = 0; waited <= seconds * 1000; waited += 20) {
    int status = 0;
    pid_t reaped = ::waitpid(pid, &status, WNOHANG);
    if (reaped == pid) return true;
    // waitpid fails for a process that is not our child; signal 0 then delivers nothing and only
    // tells whether the pid exists.
    if (reaped < 0 && ::kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Has to be called before the shell dies, as orphans are given their new parent at that moment.
void become_subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

std::vector<std::string> ReportFile::lines() const {
  std::vector<std::string> lines;
  // The file is read afresh on each call, so lines added by another process show up; a file not
  // yet created gives no lines.
  std::istringstream text(read_text(path_));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

std::optional<std::string> ReportFile::wait_for(const std::string& prefix, double seconds) const {
  // Looks at least once, then every 50 ms, and returns the earliest matching line in the file,
  // even one written before the call.
  for (int waited = 0; waited <= seconds * 1000; waited += 50) {
    for (const std::string& line : lines()) {
      if (line.starts_with(prefix)) return line;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

bool ReportFile::contains(const std::string& line) const {
  std::vector<std::string> all = lines();
  return std::find(all.begin(), all.end(), line) != all.end();
}

}  // namespace lectorin
