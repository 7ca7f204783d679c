/*
 * Decides whether a page's command is obeyed and whether a link may leave the shell. A command is
 * checked by name, then by window label, then by page origin, and the first objection is returned
 * as text. A link is screened by its bytes, then by its scheme. Both paths use origin_of, which
 * gives http and https addresses one spelling, so that origins can be compared as plain strings.
 */
#include "permissions.h"

#include <glib.h>

#include <array>

#include "gobject_ptr.h"

namespace lectorin {
namespace {

// The only commands a page may send; everything else is refused.
constexpr std::array kAllowedCommands{kSetTitleCommand,       kOpenDialogCommand,   kOpenUrlCommand,
                                      kTakeNoticesCommand,    kCloseProceedCommand, kCloseWaitCommand,
                                      kSetMenuLanguageCommand};

// Changes A to Z only, so the result does not depend on the locale.
std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

struct UriFree {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};

// The scheme of an absolute address, lower-cased; empty when it has none.
std::string scheme_of(std::string_view address) {
  std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  for (std::size_t i = 0; i < colon; ++i) {
    char c = address[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    // A digit, plus, minus or dot counts only after the first character: "a1:" has a scheme, "1a:"
    // has none.
    if (!letter && !(i > 0 && other)) return {};
  }
  return ascii_lower(address.substr(0, colon));
}

}  // namespace

std::optional<std::string> origin_of(std::string_view address) {
  // g_uri_parse needs a NUL-terminated string, which a string_view does not promise.
  std::string text(address);
  std::unique_ptr<GUri, UriFree> uri(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!uri) return std::nullopt;
  std::string scheme = ascii_lower(g_uri_get_scheme(uri.get()));
  const char* host = g_uri_get_host(uri.get());
  if ((scheme != "http" && scheme != "https") || !host || !*host) return std::nullopt;
  int port = g_uri_get_port(uri.get());
  if (port < 0) port = scheme == "https" ? 443 : 80;
  return scheme + "://" + ascii_lower(host) + ":" + std::to_string(port);
}

std::string local_server_origin(std::uint16_t port) { return "http://127.0.0.1:" + std::to_string(port); }

std::string refusal_reason(const PagePermissions& permissions, std::string_view window_label,
                           std::string_view page_address, std::string_view command) {
  bool known = false;
  for (std::string_view allowed : kAllowedCommands) known = known || allowed == command;
  if (!known) return std::string(command) + " not allowed";
  if (window_label != permissions.window_label) {
    return std::string(command) + " not allowed in window " + std::string(window_label);
  }
  // An address without an origin gives an empty optional, which equals no string, so it is refused
  // too.
  if (origin_of(page_address) != permissions.origin) {
    return std::string(command) + " not allowed on this page";
  }
  return {};
}

bool is_openable_address(std::string_view address) {
  for (unsigned char c : address) {
    // With c unsigned, bytes from 0x80 up pass; as negative chars they would count as control
    // characters.
    if (c <= 0x20 || c == 0x7f) return false;
  }
  std::string scheme = scheme_of(address);
  // Skips the scheme and its colon. The clamp matters for an empty address, where 0 + 1 lies past
  // the end and substr would throw.
  std::string_view rest = address.substr(std::min(address.size(), scheme.size() + 1));
  if (scheme == "mailto" || scheme == "tel") return true;
  if (scheme != "http" && scheme != "https") return false;
  return rest.starts_with("//") && origin_of(address).has_value();
}

}  // namespace lectorin
