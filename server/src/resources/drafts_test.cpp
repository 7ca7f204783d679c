#include "resources/drafts.h"

#include <gtest/gtest.h>

namespace lectorin {
namespace {

std::vector<std::string> versions(int count) {
  std::vector<std::string> ids;
  for (int i = 1; i <= count; ++i) ids.push_back("v" + std::to_string(i));  // v1 is the newest
  return ids;
}

TEST(FirstPageIds, KeepsTheCurrentVersionOnThePage) {
  struct Case {
    int count;
    std::string current;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {3, "v2", {"v1", "v2", "v3"}},
      {0, "", {}},
      {8, "", {"v1", "v2", "v3", "v4", "v5", "v6"}},
      {8, "v5", {"v1", "v2", "v3", "v4", "v5", "v6"}},        // among the first five
      {6, "v6", {"v1", "v2", "v3", "v4", "v5", "v6"}},        // sixth of six: all six
      {7, "v6", {"v1", "v2", "v3", "v4", "v5", "v7", "v6"}},  // sixth of seven: six others, then it
      {7, "v7", {"v1", "v2", "v3", "v4", "v5", "v6", "v7"}},  // the oldest
      {9, "v9", {"v1", "v2", "v3", "v4", "v5", "v6", "v9"}},
      {4, "gone", {"v1", "v2", "v3", "v4"}},  // a current id that is not a version
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first_page_ids(versions(c.count), c.current, 6), c.expected)
        << c.count << " versions, current " << c.current;
  }
}

}  // namespace
}  // namespace lectorin
