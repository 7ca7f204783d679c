#pragma once
// Runs an outside tool for a test (a reader or validator of what we wrote)
// and gives back what it printed and how it ended.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace lectorin {

struct CommandResult {
  int status = -1;     // the exit status; -1 when it did not exit normally
  std::string output;  // standard output and standard error together
};

// The file name in single quotes, for a shell command.
inline std::string shell_quoted(const std::filesystem::path& path) {
  std::string out = "'";
  for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline CommandResult run_command(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char chunk[4096];
  size_t read = 0;
  while ((read = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) result.output.append(chunk, read);
  int status = ::pclose(pipe);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

}  // namespace lectorin
