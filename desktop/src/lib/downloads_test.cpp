/*
 * Checks name cleaning with a table of cases, and free-name search against real files in a
 * temporary folder.
 */
#include "downloads.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/temp_dir.h"

namespace lectorin {
namespace {

namespace fs = std::filesystem;

TEST(Downloads, SuggestedNamesBecomeOneFileName) {
  struct Case {
    std::string suggested;
    std::string name;
  };
  // Replacement comes before trimming: "../../etc/passwd" first becomes ".._.._etc_passwd", then
  // loses its two leading dots.
  const Case cases[] = {
      {"晚潮.md", "晚潮.md"},
      {"../../etc/passwd", "_.._etc_passwd"},
      {"a/b\\c.md", "a_b_c.md"},
      {"line\nbreak.md", "line_break.md"},
      {"  .hidden.md. ", "hidden.md"},
      {"..", "download"},
      {"", "download"},
  };
  for (const Case& c : cases) EXPECT_EQ(safe_file_name(c.suggested), c.name) << c.suggested;
}

TEST(Downloads, ASecondExportOfTheSameNameNeverReplacesTheFirst) {
  TempDir folder;
  EXPECT_EQ(unique_path(folder.path(), "晚潮.md"), folder.path() / "晚潮.md");
  // The file has to be created between calls, because the search reserves nothing and would give
  // the same name again.
  std::ofstream(folder.path() / "晚潮.md") << "first";
  EXPECT_EQ(unique_path(folder.path(), "晚潮.md"), folder.path() / "晚潮 (2).md");
  std::ofstream(folder.path() / "晚潮 (2).md") << "second";
  EXPECT_EQ(unique_path(folder.path(), "晚潮.md"), folder.path() / "晚潮 (3).md");
  // A dangling link is a name taken too.
  fs::create_symlink(folder.path() / "nowhere", folder.path() / "notes");
  EXPECT_EQ(unique_path(folder.path(), "notes"), folder.path() / "notes (2)");
}

}  // namespace
}  // namespace lectorin
