/*
 * Turns the JSON text a page sends into typed values, in two stages. The envelope is checked
 * first, for its token and its shape, and yields a command name with an argument object; a parser
 * for that command then reads the object. Bad input gives an empty optional at either stage, and
 * unknown members are ignored.
 */
#include "bridge_message.h"

#include <glib.h>

#include "gobject_ptr.h"

namespace lectorin {
namespace {

// A member that must be of one kind when present.
template <typename T>
bool read_optional(const nlohmann::json& object, const char* name, std::optional<T>& out) {
  // Absent and null both succeed and leave `out` untouched, so a caller that requires the member
  // must also test `out`. Only a wrong kind fails.
  auto found = object.find(name);
  if (found == object.end() || found->is_null()) return true;
  if constexpr (std::is_same_v<T, bool>) {
    if (!found->is_boolean()) return false;
  } else {
    if (!found->is_string()) return false;
  }
  out = found->get<T>();
  return true;
}

}  // namespace

std::string new_bridge_token() {
  // Two random UUIDs from GLib's generator, without dashes: 244 random bits.
  std::string token;
  // Each UUID has 36 characters, 4 of them dashes, so the token is 64 hex digits long.
  for (int i = 0; i < 2; ++i) {
    GCharPtr uuid(g_uuid_string_random());
    for (const char* c = uuid.get(); *c; ++c) {
      if (*c != '-') token += *c;
    }
  }
  return token;
}

std::optional<BridgeMessage> parse_bridge_message(std::string_view text, std::string_view token) {
  // With exceptions turned off, malformed text yields a discarded value, which fails the object
  // test below.
  nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  if (!message.is_object()) return std::nullopt;
  auto sent_token = message.find("token");
  // The order matters: get_ref throws on a value that is not a string. An empty expected token
  // matches nothing, not even an empty one sent by the page.
  if (sent_token == message.end() || !sent_token->is_string() || token.empty() ||
      sent_token->get_ref<const std::string&>() != token) {
    return std::nullopt;
  }
  auto command = message.find("command");
  if (command == message.end() || !command->is_string()) return std::nullopt;
  // Stays an empty object when `args` is missing or null, so the argument parsers can search it
  // without a check.
  nlohmann::json args = nlohmann::json::object();
  if (auto found = message.find("args"); found != message.end() && !found->is_null()) {
    if (!found->is_object()) return std::nullopt;
    args = *found;
  }
  return BridgeMessage{command->get<std::string>(), std::move(args)};
}

std::optional<SetTitleArgs> parse_set_title_args(const nlohmann::json& args) {
  std::optional<std::string> label, value;
  if (!read_optional(args, "label", label) || !read_optional(args, "value", value) || !label || !value) {
    return std::nullopt;
  }
  return SetTitleArgs{*label, *value};
}

// Missing options mean the defaults, but one member of the wrong kind rejects the whole request.
std::optional<OpenDialogArgs> parse_open_dialog_args(const nlohmann::json& args) {
  OpenDialogArgs parsed;
  auto options = args.find("options");
  if (options == args.end() || options->is_null()) return parsed;
  if (!options->is_object()) return std::nullopt;
  std::optional<bool> directory, multiple;
  if (!read_optional(*options, "directory", directory) || !read_optional(*options, "multiple", multiple) ||
      !read_optional(*options, "title", parsed.title)) {
    return std::nullopt;
  }
  parsed.directory = directory.value_or(false);
  parsed.multiple = multiple.value_or(false);
  return parsed;
}

// An empty result covers both a missing `url` and one that is not text.
std::optional<std::string> parse_open_url_args(const nlohmann::json& args) {
  std::optional<std::string> url;
  if (!read_optional(args, "url", url)) return std::nullopt;
  return url;
}

std::optional<MenuLanguage> parse_menu_language_args(const nlohmann::json& args) {
  std::optional<std::string> language;
  if (!read_optional(args, "language", language) || !language) return std::nullopt;
  // The match is exact, so "EN" or "zh-CN" gives none.
  if (*language == "zh") return MenuLanguage::Chinese;
  if (*language == "en") return MenuLanguage::English;
  return std::nullopt;
}

}  // namespace lectorin
