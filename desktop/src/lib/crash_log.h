#pragma once
// The crash log: where a failed start-up is recorded, since no window is
// ever shown for it.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "environment.h"
#include "menu_language.h"

namespace lectorin {

// "WebView2 缺失" for messages naming the missing web runtime, else "启动失败".
std::string crash_log_heading(const std::string& message);

// An empty line, the title line, then "[heading] message" and a line break.
std::string crash_log_entry(const std::string& message);

// Tried in order: $HOME/.lectorin-crash.log (when HOME is set, UTF-8 and not
// empty), the temporary directory's lectorin-crash.log, then
// lectorin-crash.log in the working directory.
std::vector<std::filesystem::path> crash_log_candidates(const EnvironmentLookup& environment);

// Appends the entry to the first candidate that takes it; reports each
// failing candidate on `errors` and, when none works, the entry itself.
// Never fails. Gives the file the entry went to; none when only `errors` got it.
std::optional<std::filesystem::path> report_fatal_error(const std::optional<std::string>& message,
                                                        const EnvironmentLookup& environment, std::ostream& errors);

// The same with the process environment and standard error.
std::optional<std::filesystem::path> report_fatal_error(const std::optional<std::string>& message);

// What the writer is shown in the failure dialog: a short explanation in the
// menu's language, then the details: the message as the crash log has it,
// and where the log went.
struct StartupFailureText {
  std::string explanation;
  std::string details;
};
StartupFailureText startup_failure_text(const std::string& message, const std::optional<std::filesystem::path>& log,
                                        MenuLanguage language);

}  // namespace lectorin
