/*
 * Checks read_server_config against small maps that play the environment, so the results don't
 * depend on the machine's own variables. One test follows the folder fallbacks and the defaults,
 * the other the refused ports.
 */
#include "server_config.h"

#include <gtest/gtest.h>

#include <map>

namespace lectorin {
namespace {

std::optional<ServerConfig> read(const std::map<std::string, std::string>& env, std::string& error) {
  return read_server_config(
      [&env](const char* name) -> const char* {
        // The returned pointer refers to text inside `env`, which the caller keeps alive for the
        // whole read.
        auto found = env.find(name);
        return found == env.end() ? nullptr : found->second.c_str();
      },
      error);
}

TEST(ServerConfig, DefaultsFollowTheXdgFolders) {
  std::string error;
  auto config = read({{"HOME", "/home/w"}}, error);
  ASSERT_TRUE(config) << error;
  EXPECT_EQ(config->host, "127.0.0.1");
  EXPECT_EQ(config->port, 0);
  EXPECT_EQ(config->config_dir, "/home/w/.config/lectorin");
  EXPECT_EQ(config->default_data_dir, "/home/w/.local/share/lectorin");

  config = read({{"HOME", "/home/w"}, {"XDG_CONFIG_HOME", "/c"}, {"XDG_DATA_HOME", "/d"}, {"PORT", "4321"}}, error);
  ASSERT_TRUE(config) << error;
  EXPECT_EQ(config->config_dir, "/c/lectorin");
  EXPECT_EQ(config->default_data_dir, "/d/lectorin");
  EXPECT_EQ(config->port, 4321);

  // The override beats XDG_CONFIG_HOME and gets no "lectorin" folder appended.
  config = read({{"HOME", "/home/w"}, {"XDG_CONFIG_HOME", "/c"}, {"LECTORIN_CONFIG_DIR", "/t/cfg"}}, error);
  ASSERT_TRUE(config) << error;
  EXPECT_EQ(config->config_dir, "/t/cfg");
}

TEST(ServerConfig, RefusesABadPort) {
  // In turn: no digits, just below the range, above it, trailing text, and negative. HOME is set,
  // so only the port can cause the refusal.
  for (const char* port : {"abc", "0", "70000", "80x", "-1"}) {
    std::string error;
    EXPECT_FALSE(read({{"HOME", "/h"}, {"PORT", port}}, error)) << port;
    EXPECT_NE(error.find("PORT"), std::string::npos);
  }
}

}  // namespace
}  // namespace lectorin
