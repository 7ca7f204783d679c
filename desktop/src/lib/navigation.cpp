#include "navigation.h"

#include <string>

#include "permissions.h"

namespace lectorin {

NavigationVerdict decide_navigation(std::string_view address, std::string_view our_origin, bool user_gesture) {
  if (origin_of(address) == our_origin) return NavigationVerdict::Load;
  // Empty frames, and files the page itself made for download ("blob:" + our origin + "/id").
  if (address == "about:blank" || address == "about:srcdoc") return NavigationVerdict::Load;
  std::string our_blobs = "blob:" + std::string(our_origin) + "/";
  if (address.starts_with(our_blobs)) return NavigationVerdict::Load;
  return decide_new_window(address, user_gesture);
}

NavigationVerdict decide_new_window(std::string_view address, bool user_gesture) {
  // Only what the user clicked leaves the window; a script cannot open the browser on its own.
  return user_gesture && is_openable_address(address) ? NavigationVerdict::OpenExternally : NavigationVerdict::Refuse;
}

}  // namespace lectorin
