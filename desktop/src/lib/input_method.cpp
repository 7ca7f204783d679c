/*
 * Reads the XIM server's name out of XMODIFIERS and decides when GTK's simple module is needed.
 */
#include "input_method.h"

namespace lectorin {

std::optional<std::string> xim_server_name(const char* xmodifiers) {
  if (!xmodifiers) return std::nullopt;
  std::string_view text(xmodifiers);
  std::size_t at = text.find("@im=");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view name = text.substr(at + 4);
  // Without a further "@", find gives npos and the whole rest is kept.
  name = name.substr(0, name.find('@'));
  if (name.empty() || name == "none") return std::nullopt;
  return std::string(name);
}

bool needs_simple_input(std::string_view chosen_module, bool xim_server_answers) {
  return chosen_module == "xim" && !xim_server_answers;
}

}  // namespace lectorin
