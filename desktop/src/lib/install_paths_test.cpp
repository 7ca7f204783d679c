/*
 * Checks the derived paths as pure path arithmetic, so the folders named need not exist.
 */
#include "install_paths.h"

#include <gtest/gtest.h>

namespace lectorin {
namespace {

namespace fs = std::filesystem;

TEST(InstallPaths, ResourcesLieInShareBesideTheExecutablesFolder) {
  struct Case {
    fs::path executable_dir;
    fs::path resources;
  };
  // The second row ends in a slash, which must not change the result.
  const Case cases[] = {
      {"/usr/bin", "/usr/share/lectorin"},
      {"/usr/local/bin/", "/usr/local/share/lectorin"},
      {"/home/w/build/desktop/stage/bin", "/home/w/build/desktop/stage/share/lectorin"},
      {"/opt/lectorin/bin", "/opt/lectorin/share/lectorin"},
  };
  for (const Case& c : cases) {
    // Paths compare element by element, so an unresolved ".." would fail here.
    EXPECT_EQ(resource_dir(c.executable_dir), c.resources) << c.executable_dir;
    EXPECT_EQ(web_root(c.executable_dir), c.resources / "dist-h5") << c.executable_dir;
  }
  EXPECT_EQ(server_executable("/usr/bin"), "/usr/bin/lectorin-server");
}

}  // namespace
}  // namespace lectorin
