/*
 * Checks how web_proxy_plan turns proxy variables into a plan, feeding it made-up environments so
 * the real one plays no part.
 */
#include "web_proxy.h"

#include <gtest/gtest.h>

namespace lectorin {
namespace {

// The lookup owns the map, so the pointers it returns stay valid only while it lives; an absent
// name gives null, as getenv does.
EnvironmentLookup table(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const char* name) -> const char* {
    auto found = values.find(name);
    return found == values.end() ? nullptr : found->second.c_str();
  };
}

const std::vector<std::string> kLoopback = {"localhost", "127.0.0.0/8", "::1"};

TEST(WebProxy, TheDesktopsSettingsApplyWithoutProxyVariables) {
  EXPECT_FALSE(web_proxy_plan(table({})));
  // A no_proxy entry alone makes no plan, and an empty http_proxy counts as unset.
  EXPECT_FALSE(web_proxy_plan(table({{"no_proxy", "example.com"}, {"http_proxy", ""}})));
}

// With both spellings set, the lower-case http_proxy wins; HTTPS_PROXY counts because no
// lower-case one exists. The no_proxy entries lose their surrounding spaces, and the empty ones
// between commas are dropped.
TEST(WebProxy, TheVariablesProxiesWithLoopbackAlwaysDirect) {
  std::optional<WebProxyPlan> plan = web_proxy_plan(table({{"http_proxy", "http://proxy:3128"},
                                                           {"HTTPS_PROXY", "http://secure:3128"},
                                                           {"HTTP_PROXY", "http://ignored:1"},
                                                           {"no_proxy", " intranet.example, .corp ,,"}}));
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->default_proxy, "");
  EXPECT_EQ(plan->by_scheme,
            (std::map<std::string, std::string>{{"http", "http://proxy:3128"}, {"https", "http://secure:3128"}}));
  std::vector<std::string> direct = kLoopback;
  direct.insert(direct.end(), {"intranet.example", ".corp"});
  EXPECT_EQ(plan->direct_hosts, direct);
}

TEST(WebProxy, AllProxyAloneIsTheDefault) {
  std::optional<WebProxyPlan> plan = web_proxy_plan(table({{"ALL_PROXY", "socks://proxy:1080"}}));
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->default_proxy, "socks://proxy:1080");
  EXPECT_TRUE(plan->by_scheme.empty());
  EXPECT_EQ(plan->direct_hosts, kLoopback);
}

}  // namespace
}  // namespace lectorin
