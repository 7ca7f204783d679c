#pragma once
#include <string>
#include <vector>

namespace lectorin {

enum class Language { Chinese, English };

// The reply language: X-Language first ("en" or "zh"), then the first tag
// of Accept-Language; Chinese unless English is asked for.
Language pick_language(const std::string& x_language, const std::string& accept_language);

// The text of a message key with "{0}", "{1}"… replaced by the arguments.
// An unknown key gives the key itself, so a missing text is visible but harmless.
std::string message_text(const std::string& key, const std::vector<std::string>& args, Language language);

}  // namespace lectorin
