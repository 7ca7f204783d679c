#pragma once
// The two menu commands that become events in the page.
#include <optional>
#include <string_view>

namespace lectorin {

inline constexpr std::string_view kGoHomeMenuId = "go-home";
inline constexpr std::string_view kOpenSettingsMenuId = "open-settings";

// The script that fires the page event for a menu id, compared byte for
// byte; none for every other id (the standard items act on their own).
std::optional<std::string_view> page_event_script(std::string_view menu_id);

}  // namespace lectorin
