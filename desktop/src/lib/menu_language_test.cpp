/*
 * Checks the menu's language choice and the tag it rests on against tables of small made-up
 * environments. Each case is a map that lookup_in presents as an environment lookup, so the
 * results don't depend on the locale of the machine running the tests. On a failure, describe
 * prints the variables of the case concerned.
 */
#include "menu_language.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace lectorin {
namespace {

using Environment = std::map<std::string, std::string>;

// The lookup keeps a reference to the map and hands out pointers into its strings, so the map must
// outlive the lookup and stay unchanged meanwhile. The case tables outlive the calls made here.
EnvironmentLookup lookup_in(const Environment& environment) {
  return [&environment](const char* name) -> const char* {
    auto found = environment.find(name);
    // A missing name gives null, a variable set to nothing gives "": the cases need both, as the
    // code under test takes different paths for them.
    return found == environment.end() ? nullptr : found->second.c_str();
  };
}

std::string describe(const Environment& environment) {
  std::string text;
  for (const auto& [name, value] : environment) text += name + "=\"" + value + "\" ";
  return text.empty() ? "(no locale variables)" : text;
}

TEST(MenuLanguage, FollowsTheLocaleVariablesInOrder) {
  struct Case {
    Environment environment;
    MenuLanguage expected;
  };
  const Case cases[] = {
      {{{"LANGUAGE", "zh_TW"}}, MenuLanguage::Chinese},
      {{{"LANG", "zh_CN.UTF-8"}}, MenuLanguage::Chinese},
      {{{"LANGUAGE", "en:zh"}}, MenuLanguage::English},
      {{{"LANGUAGE", "zh:en"}, {"LANG", "en_US.UTF-8"}}, MenuLanguage::Chinese},
      {{{"LANG", "ZH_cn.UTF-8"}}, MenuLanguage::Chinese},
      {{{"LANGUAGE", "ZH"}}, MenuLanguage::Chinese},
      {{{"LANG", "z"}}, MenuLanguage::English},
      {{{"LANG", ""}}, MenuLanguage::English},
      {{}, MenuLanguage::English},
      {{{"LANG", "en_US.UTF-8"}}, MenuLanguage::English},
      {{{"LANG", "C.UTF-8"}}, MenuLanguage::English},
      // LANGUAGE comes first, then LC_ALL, LC_MESSAGES and LANG.
      {{{"LC_ALL", "zh_CN.UTF-8"}, {"LANG", "en_US.UTF-8"}}, MenuLanguage::Chinese},
      {{{"LC_ALL", "en_GB.UTF-8"}, {"LANG", "zh_CN.UTF-8"}}, MenuLanguage::English},
      {{{"LC_MESSAGES", "zh_SG"}, {"LANG", "en_US"}}, MenuLanguage::Chinese},
      {{{"LC_ALL", "en_US"}, {"LC_MESSAGES", "zh_CN"}}, MenuLanguage::English},
      // An empty variable counts as unset and the next one decides.
      {{{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LANG", "zh_HK.UTF-8"}}, MenuLanguage::Chinese},
      {{{"LANGUAGE", ":zh"}, {"LANG", "en_US"}}, MenuLanguage::English},
      // "zhx" is not a language tag but begins with zh: the rule is the prefix.
      {{{"LANG", "zhx"}}, MenuLanguage::Chinese},
      {{{"LANG", "fr_FR.UTF-8@euro"}}, MenuLanguage::English},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(menu_language(lookup_in(c.environment)), c.expected) << describe(c.environment);
  }
}

// A value that is nothing but a code set, ".UTF-8", leaves an empty tag and must count as no
// preference, just like an empty environment.
TEST(MenuLanguage, PreferredTagHasNoCodeSetOrModifier) {
  struct Case {
    Environment environment;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {{{"LANG", "zh_CN.UTF-8"}}, "zh-CN"},
      {{{"LANGUAGE", "zh_TW:en"}}, "zh-TW"},
      {{{"LC_ALL", "sr_RS@latin"}}, "sr-RS"},
      {{{"LANG", ".UTF-8"}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(preferred_language_tag(lookup_in(c.environment)), c.expected) << describe(c.environment);
  }
}

}  // namespace
}  // namespace lectorin
