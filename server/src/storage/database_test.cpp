// The connection keeps compiled statements; reusing one must not leak the
// bindings or the position of its last use.
#include "storage/database.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/temp_dir.h"

namespace lectorin {
namespace {

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.exec("CREATE TABLE words (n INTEGER, word TEXT)");
    db_.exec("INSERT INTO words VALUES (1, 'one'), (2, 'two'), (3, 'three')");
  }

  TempDir dir_;
  Database db_{dir_.path() / "test.db"};
};

constexpr const char* kWordOf = "SELECT word FROM words WHERE n = ?";
constexpr const char* kAll = "SELECT n FROM words ORDER BY n";

TEST_F(DatabaseTest, AKeptStatementComesBackWithoutItsOldBindings) {
  {
    auto st = db_.prepare(kWordOf);
    st.bind(1, 2);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.text(0), "two");
  }
  auto again = db_.prepare(kWordOf);
  EXPECT_FALSE(again.step());  // the old binding is gone: n = NULL matches nothing
  again.reset().bind(1, 3);
  ASSERT_TRUE(again.step());
  EXPECT_EQ(again.text(0), "three");
}

TEST_F(DatabaseTest, AStatementLeftMidwayIsResetForTheNextUse) {
  {
    auto st = db_.prepare(kAll);
    ASSERT_TRUE(st.step());
  }
  auto again = db_.prepare(kAll);
  ASSERT_TRUE(again.step());
  EXPECT_EQ(again.integer(0), 1);
}

TEST_F(DatabaseTest, TheSameQueryRunInsideItsOwnLoopGetsItsOwnStatement) {
  auto outer = db_.prepare(kAll);
  std::vector<int64_t> pairs;
  while (outer.step()) {
    auto inner = db_.prepare(kAll);
    while (inner.step()) pairs.push_back(outer.integer(0) * 10 + inner.integer(0));
  }
  EXPECT_EQ(pairs, (std::vector<int64_t>{11, 12, 13, 21, 22, 23, 31, 32, 33}));
}

}  // namespace
}  // namespace lectorin
