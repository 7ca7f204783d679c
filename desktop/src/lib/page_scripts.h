#pragma once
// The scripts the shell puts into the pages of the main window.
#include <string>
#include <string_view>

namespace lectorin {

// The name of the script message channel that carries the page's commands.
inline constexpr const char* kBridgeChannel = "lectorinShell";

// Defines window.lectorinShell.invoke(command, args) in the top frame of a
// page from `origin`, and intercepts clicks on web, mail and phone links
// that would open a new window, sending them to "plugin:opener|open_url".
std::string page_bridge_script(std::string_view origin, std::string_view token);

}  // namespace lectorin
