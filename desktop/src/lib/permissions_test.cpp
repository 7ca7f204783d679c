/*
 * Checks the permission rules with tables of addresses and commands, without a window or a server.
 * One test fixes how origins are spelled, and the next ones build on that spelling: they pass
 * window, page and command to refusal_reason and look at whether the reason is empty, then at its
 * exact wording. The last table covers the addresses that may go to the desktop. A failing row
 * prints its own input, so it can be found in the table.
 */
#include "permissions.h"

#include <gtest/gtest.h>

namespace lectorin {
namespace {

TEST(Permissions, OriginsAreSchemeHostAndPort) {
  struct Case {
    std::string address;
    std::optional<std::string> origin;
  };
  // The rows show what is dropped (user name, path, fragment), what is lower-cased (scheme, host)
  // and what is added: 80 for http and 443 for https when no port is written. The last five have
  // no http or https origin and must give none, not an empty string.
  const Case cases[] = {
      {"http://127.0.0.1:4321/", "http://127.0.0.1:4321"},
      {"http://127.0.0.1:4321/#/pages/edit/edit?id=1", "http://127.0.0.1:4321"},
      {"HTTP://127.0.0.1:4321/x", "http://127.0.0.1:4321"},
      {"http://user@127.0.0.1:4321/", "http://127.0.0.1:4321"},
      {"http://127.0.0.1/", "http://127.0.0.1:80"},
      {"https://example.com/a", "https://example.com:443"},
      {"http://LOCALHOST:4321/", "http://localhost:4321"},
      {"file:///etc/passwd", std::nullopt},
      {"data:text/html,hi", std::nullopt},
      {"about:blank", std::nullopt},
      {"/relative", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(origin_of(c.address), c.origin) << c.address;
}

TEST(Permissions, OnlyTheListedCommandsFromOurServerInTheMainWindow) {
  const PagePermissions permissions{"main", local_server_origin(4321)};
  struct Case {
    std::string window;
    std::string page;
    std::string command;
    bool allowed;
  };
  // The first seven rows send each allowed command once from the right window and origin; a
  // command added to the allowed list needs a row here. Most later rows spoil a single part, so
  // that one check alone must refuse them. Among the origins, the address with our own in its
  // query belongs to the host before the query, and the one with a longer name after the port has
  // no valid port number, so it yields no origin at all.
  const Case cases[] = {
      {"main", "http://127.0.0.1:4321/", "plugin:window|set_title", true},
      {"main", "http://127.0.0.1:4321/#/pages/settings/settings", "plugin:dialog|open", true},
      {"main", "http://127.0.0.1:4321/index.html", "plugin:opener|open_url", true},
      {"main", "http://127.0.0.1:4321/", "lectorin:notices|take", true},
      {"main", "http://127.0.0.1:4321/", "lectorin:close|proceed", true},
      {"main", "http://127.0.0.1:4321/", "lectorin:close|wait", true},
      {"main", "http://127.0.0.1:4321/", "lectorin:menu|set_language", true},
      {"main", "http://localhost:4321/", "lectorin:menu|set_language", false},
      {"main", "http://127.0.0.1:4321/", "lectorin:menu|set_items", false},
      {"main", "http://127.0.0.1:4321/", "lectorin:close|force", false},
      {"main", "http://127.0.0.1:4322/", "lectorin:close|proceed", false},
      {"settings", "http://127.0.0.1:4321/", "lectorin:notices|take", false},
      // Commands outside the table, however close to an allowed one.
      {"main", "http://127.0.0.1:4321/", "plugin:dialog|save", false},
      {"main", "http://127.0.0.1:4321/", "plugin:dialog|message", false},
      {"main", "http://127.0.0.1:4321/", "plugin:shell|spawn", false},
      {"main", "http://127.0.0.1:4321/", "plugin:shell|kill", false},
      {"main", "http://127.0.0.1:4321/", "plugin:fs|read_file", false},
      {"main", "http://127.0.0.1:4321/", "plugin:opener|reveal_item_in_dir", false},
      {"main", "http://127.0.0.1:4321/", "plugin:window|close", false},
      {"main", "http://127.0.0.1:4321/", "plugin:webview|internal_toggle_devtools", false},
      {"main", "http://127.0.0.1:4321/", "Plugin:window|set_title", false},
      {"main", "http://127.0.0.1:4321/", "plugin:window|set_title ", false},
      {"main", "http://127.0.0.1:4321/", "", false},
      // Another window.
      {"settings", "http://127.0.0.1:4321/", "plugin:window|set_title", false},
      {"", "http://127.0.0.1:4321/", "plugin:opener|open_url", false},
      // Another origin: host name, port, scheme, or no origin at all.
      {"main", "http://localhost:4321/", "plugin:window|set_title", false},
      {"main", "http://127.0.0.1:4322/", "plugin:window|set_title", false},
      {"main", "http://127.0.0.2:4321/", "plugin:opener|open_url", false},
      {"main", "https://127.0.0.1:4321/", "plugin:dialog|open", false},
      {"main", "http://127.0.0.1/", "plugin:dialog|open", false},
      {"main", "http://[::1]:4321/", "plugin:dialog|open", false},
      {"main", "http://evil.example/?http://127.0.0.1:4321/", "plugin:dialog|open", false},
      {"main", "http://127.0.0.1:4321.evil.example/", "plugin:dialog|open", false},
      {"main", "file:///usr/share/lectorin/dist-h5/index.html", "plugin:window|set_title", false},
      {"main", "about:blank", "plugin:window|set_title", false},
      {"main", "data:text/html,x", "plugin:window|set_title", false},
      {"main", "", "plugin:window|set_title", false},
  };
  for (const Case& c : cases) {
    // An empty reason means allowed, so the table needs only a bool; the text itself is printed
    // when a row fails.
    std::string reason = refusal_reason(permissions, c.window, c.page, c.command);
    EXPECT_EQ(reason.empty(), c.allowed) << c.window << " | " << c.page << " | " << c.command << " -> " << reason;
  }
}

TEST(Permissions, RefusalsNameTheCommand) {
  const PagePermissions permissions{"main", local_server_origin(4321)};
  // Window and page are right here, so only the command can be the objection.
  EXPECT_EQ(refusal_reason(permissions, "main", "http://127.0.0.1:4321/", "plugin:fs|read_file"),
            "plugin:fs|read_file not allowed");
  // The command is on the list and the window fits, so the check gets as far as the origin and the
  // message names the page.
  EXPECT_EQ(refusal_reason(permissions, "main", "http://localhost:4321/", "plugin:dialog|open"),
            "plugin:dialog|open not allowed on this page");
}

TEST(Permissions, OpenUrlTakesWebMailAndPhoneAddressesOnly) {
  struct Case {
    std::string address;
    bool openable;
  };
  const Case cases[] = {
      {"https://example.com/", true},
      {"http://example.com/a?b=c#d", true},
      {"HTTPS://EXAMPLE.COM/", true},
      {"mailto:writer@example.com", true},
      {"tel:+8610123456", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,hi", false},
      {"ftp://example.com/", false},
      {"smb://server/share", false},
      {"x-scheme-handler:run", false},
      {"http:example.com", false},
      {"https://", false},
      {"http:///etc/passwd", false},
      {"//example.com", false},
      {"example.com", false},
      {"mailto", false},
      {"", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n", false},
      {"\thttps://example.com/", false},
      {" https://example.com/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_openable_address(c.address), c.openable) << "\"" << c.address << "\"";
}

}  // namespace
}  // namespace lectorin
