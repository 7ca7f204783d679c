#pragma once
// Which input method module the window may use. GTK picks its XIM module for
// Chinese, Japanese, Korean and Thai locales when nothing else is set; with
// no XIM server answering (no input-method framework running), a window using
// it stops drawing once a text field has focus: typed text, focus and menus
// are not painted until a resize. Then GTK's own simple module (which still
// knows compose keys) is taken instead. IBus, Fcitx and an XIM server that
// answers are left as they are.
#include <optional>
#include <string>
#include <string_view>

namespace lectorin {

inline constexpr const char* kSimpleInputModule = "gtk-im-context-simple";

// The XIM server that XMODIFIERS names ("@im=fcitx" -> "fcitx"); none when
// unset, empty or "none".
std::optional<std::string> xim_server_name(const char* xmodifiers);

// Whether the simple module must replace the one GTK chose.
bool needs_simple_input(std::string_view chosen_module, bool xim_server_answers);

}  // namespace lectorin
