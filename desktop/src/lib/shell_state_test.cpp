/*
 * Tests the state folder's location, the two remembered numbers, the derived ports and the file
 * modes. Environments are faked with a map, so the real variables play no part, while files are
 * really written, in temporary folders. The fixtures undo what outlives a test: RememberedPort
 * removes its folder, and StateFolderModes puts the process's umask back.
 */
#include "shell_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <string>

#include "testing/temp_dir.h"

namespace lectorin {
namespace {

namespace fs = std::filesystem;

// The returned pointers lead into the map the lambda holds, so they are good only while the lookup
// lives.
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
  // The relative XDG_STATE_HOME falls through to HOME, and an empty HOME counts as none.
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
    // The process id keeps test programs running side by side apart; the folder is then removed in
    // case an earlier run left one under the same id.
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
  // The nested folder does not exist yet, so this also shows that writing creates the missing
  // parents.
  remember_port(dir_ / "nested", 43123);
  EXPECT_EQ(remembered_port(dir_ / "nested"), 43123);
  remember_port(dir_ / "nested", 40001);
  EXPECT_EQ(remembered_port(dir_ / "nested"), 40001);
}

TEST_F(RememberedPort, AnythingButAPortNumberIsIgnored) {
  // Each text breaks a rule of read_number: no line at all, not positive, one above 65535,
  // trailing letters, a minus sign, a leading blank.
  for (const char* text : {"", "0\n", "65536\n", "12ab\n", "-5\n", " 80\n"}) {
    write(text);
    EXPECT_EQ(remembered_port(dir_), std::nullopt) << '"' << text << '"';
  }
}

TEST_F(RememberedPort, TheServerIsRememberedToo) {
  EXPECT_EQ(remembered_server(dir_), std::nullopt);
  remember_server(dir_, 4242);
  EXPECT_EQ(remembered_server(dir_), 4242);
  std::ofstream(dir_ / "server.pid") << "not a pid\n";
  EXPECT_EQ(remembered_server(dir_), std::nullopt);
}

TEST(HomePorts, AFewPortsBelowTheEphemeralRangeTheSameEveryRun) {
  std::vector<std::uint16_t> ports = home_port_candidates("/home/writer/.local/state/lectorin");
  EXPECT_EQ(ports, home_port_candidates("/home/writer/.local/state/lectorin"));
  EXPECT_GE(ports.size(), 4u);
  for (std::uint16_t port : ports) {
    EXPECT_GE(port, 20000);
    EXPECT_LT(port, 30000);
  }
  // Different paths can share a first port, as there are only 10000 offsets; this pair is expected
  // to differ.
  EXPECT_NE(ports.front(), home_port_candidates("/home/other/.local/state/lectorin").front());
}

// Private files: the web view's storage holds the unsaved manuscript.
class StateFolderModes : public ::testing::Test {
 protected:
  // Under 022 new folders would come out as 0755 and files as 0644, so the stricter modes the
  // tests expect must come from the code under test.
  void SetUp() override { previous_mask_ = ::umask(022); }  // a session's usual mask
  void TearDown() override { ::umask(previous_mask_); }
  static unsigned mode_of(const fs::path& path) {
    struct stat info {};
    // A path that cannot be examined gives 0, which equals none of the expected modes.
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
  }
  TempDir temp_;
  mode_t previous_mask_ = 0;
};

TEST_F(StateFolderModes, NewFoldersAndFilesArePrivate) {
  fs::path state = temp_.path() / "state" / "lectorin";
  prepare_state_dir(state);
  remember_port(state, 24567);
  remember_server(state, 99);
  EXPECT_EQ(mode_of(state), 0700u);
  EXPECT_EQ(mode_of(state / "port"), 0600u);
  EXPECT_EQ(mode_of(state / "server.pid"), 0600u);
}

TEST_F(StateFolderModes, WhatAnOlderRunLeftReadableIsTightened) {
  fs::path state = temp_.path() / "lectorin";
  fs::create_directories(state / "web" / "localstorage");
  std::ofstream(state / "port") << "24567\n";
  std::ofstream(state / "web" / "localstorage" / "origin.sqlite3") << "drafts";
  // Set outright to modes others can read, so that the 0700 and 0600 below can only come from
  // prepare_state_dir.
  fs::permissions(state, fs::perms(0755));
  fs::permissions(state / "port", fs::perms(0644));
  fs::permissions(state / "web" / "localstorage" / "origin.sqlite3", fs::perms(0644));

  prepare_state_dir(state);
  for (const fs::path& folder : {state, state / "web", state / "web" / "localstorage"}) {
    EXPECT_EQ(mode_of(folder), 0700u) << folder;
  }
  for (const fs::path& file : {state / "port", state / "web" / "localstorage" / "origin.sqlite3"}) {
    EXPECT_EQ(mode_of(file), 0600u) << file;
  }
  EXPECT_EQ(remembered_port(state), 24567) << "nothing is lost";
}

}  // namespace
}  // namespace lectorin
