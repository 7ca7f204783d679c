#pragma once
// Following a script that runs in the journey shell's page (page_test_hook.h):
// its lines on the shell's standard output are read until it says "done",
// and each "wait <verb> <argument>" is answered by the handler for <verb>.
//   "step <what>"         progress, printed
//   "value <name> <json>" kept for the test to check
//   "fail <why>"          the script stopped; the test fails
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "shell_process.h"

namespace lectorin {

// Gives the line the page waits for ("ok", or why the wait failed), or
// nothing when the page that asked is gone (the test killed it, or its
// shell): then the journey may end with the shell's output, or go on in the
// page that comes next.
using WaitHandler = std::function<std::optional<std::string>(const std::string& argument)>;

struct PageJourney {
  std::map<std::string, nlohmann::json> values;  // what the page reported
  std::string failure;                           // empty when it reached "done"
};

// Writes the file the page test hook runs: `const journeyConfig = <config>;`,
// the shared helpers (journey_helpers.js), then the journey script.
void write_journey_script(const std::filesystem::path& file, const nlohmann::json& config,
                          const std::filesystem::path& script);

// `quiet_seconds`: how long the page may say nothing before the journey fails.
PageJourney follow_page(ShellProcess& shell, const std::map<std::string, WaitHandler>& handlers, double quiet_seconds);

}  // namespace lectorin
