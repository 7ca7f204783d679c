/*
 * Turns the proxy variables into a plan for the web view, or nothing when none of the three proxy
 * variables has a value; no_proxy alone makes no plan.
 */
#include "web_proxy.h"

#include <sstream>

namespace lectorin {
namespace {

// The lower-case variable wins, as curl and GLib read them.
std::string variable(const EnvironmentLookup& environment, const char* lower, const char* upper) {
  for (const char* name : {lower, upper}) {
    const char* value = environment(name);
    // A variable set to nothing counts as unset, so an empty http_proxy lets HTTP_PROXY apply.
    if (value && *value) return value;
  }
  return {};
}

std::string trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  // Some character is not blank here, so the second search succeeds: "  a b " gives 4 - 2 + 1 = 3
  // characters, "a b".
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::optional<WebProxyPlan> web_proxy_plan(const EnvironmentLookup& environment) {
  WebProxyPlan plan;
  plan.default_proxy = variable(environment, "all_proxy", "ALL_PROXY");
  std::string http = variable(environment, "http_proxy", "HTTP_PROXY");
  std::string https = variable(environment, "https_proxy", "HTTPS_PROXY");
  if (plan.default_proxy.empty() && http.empty() && https.empty()) return std::nullopt;
  if (!http.empty()) plan.by_scheme["http"] = http;
  if (!https.empty()) plan.by_scheme["https"] = https;
  plan.direct_hosts = {"localhost", "127.0.0.0/8", "::1"};
  std::istringstream exempt(variable(environment, "no_proxy", "NO_PROXY"));
  for (std::string entry; std::getline(exempt, entry, ',');) {
    // Blank entries are dropped, so "a, ,b" adds only a and b.
    if (!trimmed(entry).empty()) plan.direct_hosts.push_back(trimmed(entry));
  }
  return plan;
}

}  // namespace lectorin
