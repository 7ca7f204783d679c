/*
 * Looks a menu id up in a two-row table and returns the script stored beside it, or nothing when
 * no row matches.
 */
#include "page_events.h"

#include <array>
#include <utility>

namespace lectorin {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kPageEvents{{
    {kGoHomeMenuId, "window.dispatchEvent(new CustomEvent('lectorin:go-home'))"},
    {kOpenSettingsMenuId, "window.dispatchEvent(new CustomEvent('lectorin:open-settings'))"},
}};

}  // namespace

std::optional<std::string_view> page_event_script(std::string_view menu_id) {
  for (const auto& [id, script] : kPageEvents) {
    // The returned view points at a string literal, so it outlives the call.
    if (id == menu_id) return script;
  }
  return std::nullopt;
}

}  // namespace lectorin
