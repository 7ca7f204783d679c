/*
 * Checks how URL paths resolve against a real temporary directory tree, and how content types
 * follow file names. The fixture builds the tree afresh for each path test; the content type test
 * needs no files, as it looks at names alone.
 */
#include "http/static_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/temp_dir.h"

namespace lectorin {
namespace {

namespace fs = std::filesystem;

// The web root is a subfolder of the temporary directory, which leaves room for a file just
// outside it.
class StaticPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root() / "assets");
    std::ofstream(root() / "index.html") << "<div id=app></div>";
    std::ofstream(root() / "assets" / "index-abc123.js") << "1";
    std::ofstream(dir_.path() / "secret.txt") << "secret";
    // The link lies inside the root but its target does not, so only a check made after following
    // links can refuse it.
    fs::create_symlink(dir_.path() / "secret.txt", root() / "leak.txt");
  }
  fs::path root() const { return dir_.path() / "web"; }
  TempDir dir_;
};

TEST_F(StaticPaths, ResolvesFilesInsideTheRootOnly) {
  // The expected paths are canonical too, because the temporary directory may itself be reached
  // through a link.
  EXPECT_EQ(resolve_static_path(root(), "/"), fs::canonical(root() / "index.html"));
  EXPECT_EQ(resolve_static_path(root(), "/assets/index-abc123.js"), fs::canonical(root() / "assets/index-abc123.js"));
  EXPECT_EQ(resolve_static_path(root(), "//assets//index-abc123.js"), fs::canonical(root() / "assets/index-abc123.js"));
  // "/assets" exists but is a directory; "relative" lacks the leading slash.
  const char* refused[] = {
      "/../secret.txt", "/assets/../../secret.txt", "/./index.html", "/leak.txt", "/assets", "/missing.js",
      "relative",       "/a\\..\\secret.txt"};
  for (const char* path : refused) EXPECT_FALSE(resolve_static_path(root(), path).has_value()) << path;
}

TEST(StaticContentTypes, FollowTheExtension) {
  EXPECT_EQ(content_type_for("a/index.html"), "text/html; charset=utf-8");
  EXPECT_EQ(content_type_for("x.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(content_type_for("x.css"), "text/css; charset=utf-8");
  EXPECT_EQ(content_type_for("favicon.ico"), "image/x-icon");
  EXPECT_EQ(content_type_for("logo.png"), "image/png");
  EXPECT_EQ(content_type_for("unknown.bin"), "application/octet-stream");
}

}  // namespace
}  // namespace lectorin
