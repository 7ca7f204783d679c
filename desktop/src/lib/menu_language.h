#pragma once
// The language of the native menu, decided once per start from the locale.
#include <optional>
#include <string>

#include "environment.h"

namespace lectorin {

enum class MenuLanguage { Chinese, English };

// The user's preferred language as a tag ("zh-CN"): the first entry of
// LANGUAGE, else LC_ALL, else LC_MESSAGES, else LANG; none when all are
// unset or empty.
std::optional<std::string> preferred_language_tag(const EnvironmentLookup& environment);

// Chinese when the preferred tag (or, without one, the raw LANG) begins with
// "zh" in any letter case; English otherwise.
MenuLanguage menu_language(const EnvironmentLookup& environment);

}  // namespace lectorin
