#pragma once
// The messages that pages send through window.lectorinShell.invoke, and the
// arguments of the commands that carry some.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "menu_language.h"

namespace lectorin {

// A fresh secret for one run: only our injected bridge knows it, so a frame
// that reaches the message channel directly cannot send commands.
std::string new_bridge_token();

struct BridgeMessage {
  std::string command;
  nlohmann::json args;  // always an object
};

// The message when `text` is a JSON object carrying `token`, a text
// `command` and, when present, an object `args`; none otherwise.
std::optional<BridgeMessage> parse_bridge_message(std::string_view text, std::string_view token);

struct SetTitleArgs {
  std::string label;
  std::string value;
};
std::optional<SetTitleArgs> parse_set_title_args(const nlohmann::json& args);

struct OpenDialogArgs {
  bool directory = false;
  bool multiple = false;
  std::optional<std::string> title;
};
std::optional<OpenDialogArgs> parse_open_dialog_args(const nlohmann::json& args);

// The `url` of "plugin:opener|open_url".
std::optional<std::string> parse_open_url_args(const nlohmann::json& args);

// The `language` of "lectorin:menu|set_language": "zh" or "en", the page's
// two languages, and nothing else.
std::optional<MenuLanguage> parse_menu_language_args(const nlohmann::json& args);

}  // namespace lectorin
