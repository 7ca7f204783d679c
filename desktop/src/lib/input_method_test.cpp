/*
 * Checks both input-method decisions with tables of plain values, so neither a display nor a
 * running input method is needed.
 */
#include "input_method.h"

#include <gtest/gtest.h>

namespace lectorin {
namespace {

TEST(InputMethod, TheXimServerIsTheOneXmodifiersNames) {
  struct Case {
    const char* xmodifiers;
    std::optional<std::string> server;
  };
  const Case cases[] = {
      {"@im=fcitx", "fcitx"}, {"@im=ibus", "ibus"}, {"@im=SCIM@other=x", "SCIM"}, {"@im=none", std::nullopt},
      {"@im=", std::nullopt}, {"", std::nullopt},   {nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    // The failure message needs its own text for the unset case, as a null pointer must not be
    // streamed as a string.
    EXPECT_EQ(xim_server_name(c.xmodifiers), c.server) << (c.xmodifiers ? c.xmodifiers : "(unset)");
  }
}

TEST(InputMethod, OnlyAnUnansweredXimIsReplaced) {
  struct Case {
    const char* chosen;
    bool server_answers;
    bool simple;
  };
  // Only the first row expects a replacement; the others vary the module or the answer.
  const Case cases[] = {
      {"xim", false, true},
      {"xim", true, false},
      {"ibus", false, false},
      {"fcitx", false, false},
      {kSimpleInputModule, false, false},
      {"wayland", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(needs_simple_input(c.chosen, c.server_answers), c.simple) << c.chosen << " " << c.server_answers;
  }
}

}  // namespace
}  // namespace lectorin
