/*
 * Records a fatal start-up error in the first log file that accepts it and words the failure
 * dialog. report_fatal_error builds the entry, walks the candidates in order and stops at the
 * first complete write; each failure goes to the error stream, which also gets the entry when no
 * file works. The path it returns can be passed to startup_failure_text, which adds it to the
 * details.
 */
#include "crash_log.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string_view>

#include "gobject_ptr.h"
#include "unique_fd.h"

namespace lectorin {
namespace {

constexpr std::string_view kDefaultMessage = "(无错误详情：程序在初始化阶段退出，且未返回错误信息)";
constexpr std::string_view kTitle = "润文斋 启动失败";
constexpr std::string_view kGeneralHeading = "启动失败";
constexpr std::string_view kMissingRuntimeHeading = "WebView2 缺失";
// Compared with lowercased text, so a marker must itself be lowercase or it would never match.
constexpr std::string_view kRuntimeMarkers[] = {"webview2", "0x80070002"};

std::string ascii_lower(std::string text) {
  for (char& c : text) {
    // Only ASCII letters change; the bytes of multi-byte UTF-8 characters lie outside A to Z and
    // pass through.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string shown_path(const std::filesystem::path& path) {
  // Invalid UTF-8 is replaced for display only; files are opened with the untouched path.
  return GCharPtr(g_utf8_make_valid(path.c_str(), -1)).get();
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t written = ::write(fd, data.data(), data.size());
    // An interrupted write is retried with the same data, and a short one goes on with the rest.
    // After a failure, part of the text may already be in the file.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Appends the entry to one candidate; a failure is reported on `errors`.
bool append_to(const std::filesystem::path& path, const std::string& text, std::ostream& errors) {
  if (path.has_parent_path()) {
    // The error can be dropped because the open below then fails and reports the reason.
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
  }
  // O_APPEND keeps earlier entries; the mode 0666 is narrowed by the process's umask.
  UniqueFd file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
  if (!file) {
    errors << "[lectorin] 无法打开日志 " << shown_path(path) << ": " << std::strerror(errno) << "\n";
    return false;
  }
  if (!write_all(file.get(), text)) {
    errors << "[lectorin] 写日志失败 " << shown_path(path) << ": " << std::strerror(errno) << "\n";
    return false;
  }
  return true;
}

}  // namespace

std::string crash_log_heading(const std::string& message) {
  std::string lower = ascii_lower(message);
  for (std::string_view marker : kRuntimeMarkers) {
    if (lower.find(marker) != std::string::npos) return std::string(kMissingRuntimeHeading);
  }
  return std::string(kGeneralHeading);
}

std::string crash_log_entry(const std::string& message) {
  return "\n===== " + std::string(kTitle) + " =====\n[" + crash_log_heading(message) + "] " + message + "\n";
}

std::vector<std::filesystem::path> crash_log_candidates(const EnvironmentLookup& environment) {
  std::vector<std::filesystem::path> candidates;
  const char* home = environment("HOME");
  // An empty HOME would otherwise yield a relative path in the working directory.
  if (home && *home && g_utf8_validate(home, -1, nullptr)) {
    candidates.push_back(std::filesystem::path(home) / ".lectorin-crash.log");
  }
  const char* temp = environment("TMPDIR");
  candidates.push_back(std::filesystem::path(temp && *temp ? temp : "/tmp") / "lectorin-crash.log");
  candidates.emplace_back("lectorin-crash.log");
  return candidates;
}

std::optional<std::filesystem::path> report_fatal_error(const std::optional<std::string>& message,
                                                        const EnvironmentLookup& environment, std::ostream& errors) {
  // Only an absent message gets the default text; an empty one is logged as it is.
  std::string entry = crash_log_entry(message.value_or(std::string(kDefaultMessage)));
  for (const std::filesystem::path& candidate : crash_log_candidates(environment)) {
    // The extra line break, with the one that starts each entry, leaves two empty lines between
    // entries.
    if (append_to(candidate, entry + "\n", errors)) return candidate;
  }
  errors << "[lectorin] 所有候选路径均不可写，日志仅输出到 stderr\n" << entry << "\n";
  errors.flush();
  return std::nullopt;
}

std::optional<std::filesystem::path> report_fatal_error(const std::optional<std::string>& message) {
  return report_fatal_error(message, process_environment(), std::cerr);
}

StartupFailureText startup_failure_text(const std::string& message, const std::optional<std::filesystem::path>& log,
                                        MenuLanguage language) {
  bool chinese = language == MenuLanguage::Chinese;
  StartupFailureText text{chinese ? "程序启动时发生错误，未能打开窗口。\n请把下面的技术详情反馈给我们："
                                  : "Something went wrong while starting, so the window could not open.\n"
                                    "Please send us the technical details below:",
                          message};
  // Without a log file the details stay exactly the message.
  if (log) {
    text.details +=
        chinese ? "\n\n（日志已写入：" + shown_path(*log) + "）" : "\n\n(Logged in " + shown_path(*log) + ")";
  }
  return text;
}

}  // namespace lectorin
