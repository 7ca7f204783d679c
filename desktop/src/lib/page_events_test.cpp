/*
 * Runs a table of menu ids through page_event_script and compares each result with the exact
 * script, or with none.
 */
#include "page_events.h"

#include <gtest/gtest.h>

#include <string>

namespace lectorin {
namespace {

TEST(PageEvents, MenuIdsBecomeTheirPageEvent) {
  struct Case {
    std::string menu_id;
    std::optional<std::string_view> script;
  };
  // The near misses pin an exact comparison: other case, a trailing space, and an 8-byte id ending
  // in NUL, which needs the explicit length.
  const Case cases[] = {
      {"go-home", "window.dispatchEvent(new CustomEvent('lectorin:go-home'))"},
      {"open-settings", "window.dispatchEvent(new CustomEvent('lectorin:open-settings'))"},
      {"Go-Home", std::nullopt},
      {"go-home ", std::nullopt},
      {std::string("go-home\0", 8), std::nullopt},
      {"settings", std::nullopt},
      {"quit", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(page_event_script(c.menu_id), c.script) << "menu id \"" << c.menu_id << "\"";
}

}  // namespace
}  // namespace lectorin
