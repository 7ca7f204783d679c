#include "shell_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

namespace lectorin {
namespace {

namespace fs = std::filesystem;

EnvironmentLookup table(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const char* name) -> const char* {
    auto found = values.find(name);
    return found == values.end() ? nullptr : found->second.c_str();
  };
}

TEST(ShellStateDir, FollowsTheXdgStateDirectoryThenHome) {
  struct Case {
    std::map<std::string, std::string> environment;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {{{"XDG_STATE_HOME", "/s"}, {"HOME", "/h"}}, fs::path("/s/lectorin")},
      {{{"HOME", "/h"}}, fs::path("/h/.local/state/lectorin")},
      {{{"XDG_STATE_HOME", "relative"}, {"HOME", "/h"}}, fs::path("/h/.local/state/lectorin")},
      {{{"HOME", ""}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(shell_state_dir(table(c.environment)), c.expected);
}

class RememberedPort : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lectorin-state-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const std::string& text) {
    fs::create_directories(dir_);
    std::ofstream(dir_ / "port") << text;
  }
  fs::path dir_;
};

TEST_F(RememberedPort, IsReadBackAfterBeingRemembered) {
  EXPECT_EQ(remembered_port(dir_), std::nullopt);
  remember_port(dir_ / "nested", 43123);
  EXPECT_EQ(remembered_port(dir_ / "nested"), 43123);
  remember_port(dir_ / "nested", 40001);
  EXPECT_EQ(remembered_port(dir_ / "nested"), 40001);
}

TEST_F(RememberedPort, AnythingButAPortNumberIsIgnored) {
  for (const char* text : {"", "0\n", "65536\n", "12ab\n", "-5\n", " 80\n"}) {
    write(text);
    EXPECT_EQ(remembered_port(dir_), std::nullopt) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace lectorin
