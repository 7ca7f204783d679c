/*
 * Keeps two numbers, a port and a process id, as one-line text files in a per-user folder and
 * reads them back on a later run. Both go through the same two helpers: write_number replaces a
 * file by renaming, and read_number accepts only a first line that is wholly a positive number in
 * range. Failures are not reported: a failed write returns silently, and an unusable file reads as
 * nothing. home_port_candidates reads no file and works from the text of the path alone.
 */
#include "shell_state.h"

#include <charconv>
#include <fstream>
#include <string>
#include <system_error>

namespace lectorin {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPortFile = "port";
constexpr const char* kServerFile = "server.pid";
constexpr std::uint16_t kHomePortBase = 20000;
constexpr std::uint16_t kHomePortSpan = 10000;
constexpr int kHomePortCandidates = 8;

std::optional<fs::path> absolute_variable(const EnvironmentLookup& environment, const char* name) {
  const char* value = environment(name);
  // An empty value is refused here too: its first character is the terminating zero.
  if (!value || value[0] != '/') return std::nullopt;
  return fs::path(value);
}

void make_private(const fs::path& path, bool folder) {
  std::error_code ignored;
  fs::permissions(path, folder ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write,
                  fs::perm_options::replace, ignored);
}

// A positive number written alone on the first line, at most `largest`.
std::optional<long> read_number(const fs::path& file, long largest) {
  std::ifstream in(file);
  std::string text;
  if (!std::getline(in, text)) return std::nullopt;
  long value = 0;
  // from_chars skips no blanks and the end check refuses leftovers, so " 80" and "12ab" both read
  // as nothing; a number too big for long sets the error.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value <= 0 || value > largest) return std::nullopt;
  return value;
}

// Written aside as 0600 and renamed, so a crash never leaves half a number.
void write_number(const fs::path& state_dir, const char* name, long value) {
  std::error_code error;
  fs::create_directories(state_dir, error);
  if (error) return;
  // In the same folder as the target, so the rename stays within one file system.
  fs::path partial = state_dir / (std::string(name) + ".partial");
  {
    std::ofstream file(partial, std::ios::trunc);
    file << value << '\n';
    // A full disk shows here, before the rename, so the earlier number stays in place.
    if (!file.flush()) return;
  }
  make_private(partial, false);
  fs::rename(partial, state_dir / name, error);
}

}  // namespace

std::optional<fs::path> shell_state_dir(const EnvironmentLookup& environment) {
  if (auto state = absolute_variable(environment, "XDG_STATE_HOME")) return *state / "lectorin";
  if (auto home = absolute_variable(environment, "HOME")) return *home / ".local" / "state" / "lectorin";
  return std::nullopt;
}

void prepare_state_dir(const fs::path& state_dir) {
  std::error_code error;
  fs::create_directories(state_dir, error);
  if (error) return;
  make_private(state_dir, true);
  for (fs::recursive_directory_iterator it(state_dir, error), end; !error && it != end; it.increment(error)) {
    // Looks at the link itself, so a symbolic link matches neither test below and its target keeps
    // its mode.
    fs::file_status status = it->symlink_status(error);
    if (error) break;
    if (fs::is_directory(status)) make_private(it->path(), true);
    if (fs::is_regular_file(status)) make_private(it->path(), false);
  }
}

std::optional<std::uint16_t> remembered_port(const fs::path& state_dir) {
  std::optional<long> port = read_number(state_dir / kPortFile, 65535);
  if (!port) return std::nullopt;
  return static_cast<std::uint16_t>(*port);
}

void remember_port(const fs::path& state_dir, std::uint16_t port) { write_number(state_dir, kPortFile, port); }

std::vector<std::uint16_t> home_port_candidates(const fs::path& state_dir) {
  // FNV-1a: the same path gives the same ports on every machine and run.
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : state_dir.string()) hash = (hash ^ c) * 16777619u;
  std::vector<std::uint16_t> ports;
  for (int i = 0; i < kHomePortCandidates; ++i) {
    // The step spreads the candidates: a hash of 9500 gives 29500 first, then 20737 (10737 %
    // 10000).
    std::uint32_t offset = (hash + static_cast<std::uint32_t>(i) * 1237u) % kHomePortSpan;
    ports.push_back(static_cast<std::uint16_t>(kHomePortBase + offset));
  }
  return ports;
}

void remember_server(const fs::path& state_dir, pid_t pid) { write_number(state_dir, kServerFile, pid); }

std::optional<pid_t> remembered_server(const fs::path& state_dir) {
  // The bound fits a 32-bit pid_t, and read_number has already refused zero and negatives, which
  // kill() would take for process groups.
  std::optional<long> pid = read_number(state_dir / kServerFile, 1L << 30);
  if (!pid) return std::nullopt;
  return static_cast<pid_t>(*pid);
}

}  // namespace lectorin
