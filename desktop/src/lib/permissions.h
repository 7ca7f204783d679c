#pragma once
// Which commands a page may send to the shell, and which addresses the
// shell may hand to the desktop's default handler.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lectorin {

inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kSetTitleCommand = "plugin:window|set_title";
inline constexpr std::string_view kOpenDialogCommand = "plugin:dialog|open";
inline constexpr std::string_view kOpenUrlCommand = "plugin:opener|open_url";
// The shell's own: the page takes the notices waiting for it, and answers a
// close request (close now, or wait while the writer is asked).
inline constexpr std::string_view kTakeNoticesCommand = "lectorin:notices|take";
inline constexpr std::string_view kCloseProceedCommand = "lectorin:close|proceed";
inline constexpr std::string_view kCloseWaitCommand = "lectorin:close|wait";
// The menu bar speaks the language the writer chose in the page.
inline constexpr std::string_view kSetMenuLanguageCommand = "lectorin:menu|set_language";

// "scheme://host:port" of an absolute http(s) address, the port always
// written out; none for other addresses.
std::optional<std::string> origin_of(std::string_view address);

// The origin of our own server's pages: "http://127.0.0.1:" + port.
std::string local_server_origin(std::uint16_t port);

// Whom the shell obeys: pages of one window, served from one origin.
struct PagePermissions {
  std::string window_label;  // "main"
  std::string origin;        // local_server_origin(port)
};

// Why a command was refused; empty when it is allowed.
std::string refusal_reason(const PagePermissions& permissions, std::string_view window_label,
                           std::string_view page_address, std::string_view command);

// Addresses that "plugin:opener|open_url" hands to the desktop: http://,
// https://, mailto: and tel: only, without spaces or control characters.
bool is_openable_address(std::string_view address);

}  // namespace lectorin
