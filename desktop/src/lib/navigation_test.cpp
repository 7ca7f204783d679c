/*
 * Checks the verdicts on navigations inside the window and on requests for new windows, using
 * tables of address, user gesture and expected verdict. The same address often appears with and
 * without a gesture, since that alone decides between handing it to the desktop and refusing it.
 */
#include "navigation.h"

#include <gtest/gtest.h>

#include <string>

namespace lectorin {
namespace {

// Gives the verdict a readable word for the failure message of the navigation test.
const char* name(NavigationVerdict verdict) {
  switch (verdict) {
    case NavigationVerdict::Load:
      return "load";
    case NavigationVerdict::OpenExternally:
      return "open externally";
    case NavigationVerdict::Refuse:
      return "refuse";
  }
  return "?";
}

TEST(Navigation, TheViewStaysOnOurServer) {
  const std::string origin = "http://127.0.0.1:4321";
  struct Case {
    std::string address;
    bool gesture;
    NavigationVerdict verdict;
  };
  const Case cases[] = {
      {"http://127.0.0.1:4321/", false, NavigationVerdict::Load},
      {"http://127.0.0.1:4321/#/pages/index/index", true, NavigationVerdict::Load},
      {"about:blank", false, NavigationVerdict::Load},
      {"blob:http://127.0.0.1:4321/5c1a-77", true, NavigationVerdict::Load},
      // Web pages elsewhere: the user's clicks go to the browser, scripts get nothing.
      {"https://example.com/", true, NavigationVerdict::OpenExternally},
      {"http://localhost:4321/", true, NavigationVerdict::OpenExternally},
      {"http://127.0.0.1:9999/", true, NavigationVerdict::OpenExternally},
      {"mailto:writer@example.com", true, NavigationVerdict::OpenExternally},
      {"https://example.com/", false, NavigationVerdict::Refuse},
      {"http://127.0.0.1:9999/", false, NavigationVerdict::Refuse},
      // Never loaded, never handed on.
      {"file:///etc/passwd", true, NavigationVerdict::Refuse},
      {"data:text/html,<script>1</script>", true, NavigationVerdict::Refuse},
      {"javascript:alert(1)", true, NavigationVerdict::Refuse},
      {"blob:http://127.0.0.1:9999/5c1a", true, NavigationVerdict::Refuse},
      {"blob:http://127.0.0.1:43210/5c1a", true, NavigationVerdict::Refuse},
      {"ftp://example.com/", true, NavigationVerdict::Refuse},
      {"about:config", true, NavigationVerdict::Refuse},
  };
  for (const Case& c : cases) {
    NavigationVerdict verdict = decide_navigation(c.address, origin, c.gesture);
    EXPECT_EQ(verdict, c.verdict) << c.address << (c.gesture ? " (clicked)" : " (script)") << " -> " << name(verdict);
  }
}

TEST(Navigation, NewWindowsAreNeverOpened) {
  struct Case {
    std::string address;
    bool gesture;
    NavigationVerdict verdict;
  };
  // Load is expected nowhere here: "about:blank" and our own server's page, which may load inside
  // the window, are refused as new windows.
  const Case cases[] = {
      {"https://example.com/", true, NavigationVerdict::OpenExternally},
      {"tel:+861012345678", true, NavigationVerdict::OpenExternally},
      {"https://example.com/", false, NavigationVerdict::Refuse},
      {"http://127.0.0.1:4321/", false, NavigationVerdict::Refuse},
      {"about:blank", true, NavigationVerdict::Refuse},
      {"file:///", true, NavigationVerdict::Refuse},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decide_new_window(c.address, c.gesture), c.verdict) << c.address;
  }
}

}  // namespace
}  // namespace lectorin
