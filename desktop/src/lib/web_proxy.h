#pragma once
// The web view's proxies. WebKit reads the proxy variables of a company
// desktop (http_proxy and the like) and, without a no_proxy entry for it,
// sends the page's own loopback address through the proxy: a blank window,
// and the manuscript passing through the proxy. So when those variables are
// set, the shell gives WebKit the same proxies itself, with the loopback
// addresses always reached directly. Without them WebKit keeps the
// desktop's own proxy settings, which exempt the loopback addresses already.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "environment.h"

namespace lectorin {

struct WebProxyPlan {
  std::string default_proxy;                     // all_proxy; empty: direct
  std::map<std::string, std::string> by_scheme;  // "http" -> http_proxy, "https" -> https_proxy
  std::vector<std::string> direct_hosts;         // the loopback addresses, then no_proxy's entries
};

// Nothing when no proxy variable is set (the desktop's settings apply).
std::optional<WebProxyPlan> web_proxy_plan(const EnvironmentLookup& environment);

}  // namespace lectorin
