/*
 * Picks Chinese or English for the menu from the environment's locale variables. menu_language
 * asks preferred_language_tag for the first usable value and looks only at how it begins, so
 * region, code set and later list entries play no part.
 */
#include "menu_language.h"

#include <algorithm>
#include <string_view>

namespace lectorin {
namespace {

// "zh_CN.UTF-8@cjk" -> "zh-CN": drop the code set and modifier, as a language tag has none.
std::string locale_to_tag(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  std::string tag(locale);
  std::replace(tag.begin(), tag.end(), '_', '-');
  return tag;
}

std::string ascii_lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::optional<std::string> preferred_language_tag(const EnvironmentLookup& environment) {
  if (const char* language = environment("LANGUAGE")) {
    std::string_view list(language);
    // Only the first entry of the list counts: "en:zh" gives "en", and ":zh" gives an empty tag,
    // so the search moves on to LC_ALL and never reaches "zh".
    std::string tag = locale_to_tag(list.substr(0, list.find(':')));
    if (!tag.empty()) return tag;
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = environment(name)) {
      std::string tag = locale_to_tag(value);
      if (!tag.empty()) return tag;
    }
  }
  return std::nullopt;
}

MenuLanguage menu_language(const EnvironmentLookup& environment) {
  std::optional<std::string> language = preferred_language_tag(environment);
  if (!language) {
    const char* lang = environment("LANG");
    if (!lang) return MenuLanguage::English;
    language = lang;
  }
  std::string lower = ascii_lower(*language);
  return lower.size() >= 2 && lower.starts_with("zh") ? MenuLanguage::Chinese : MenuLanguage::English;
}

}  // namespace lectorin
