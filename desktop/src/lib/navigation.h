#pragma once
// Where the web view may go: it stays on our server; web, mail and phone
// links the user follows go to the desktop's handlers instead.
#include <string_view>

namespace lectorin {

enum class NavigationVerdict { Load, OpenExternally, Refuse };

// A navigation inside the window (any frame) to `address`.
NavigationVerdict decide_navigation(std::string_view address, std::string_view our_origin, bool user_gesture);

// A request for a new window: never granted; a link the user followed
// opens with the desktop's handler.
NavigationVerdict decide_new_window(std::string_view address, bool user_gesture);

}  // namespace lectorin
