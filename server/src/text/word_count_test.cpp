// The counting rule against the table the page's count is held to as well.
#include "text/word_count.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

namespace lectorin {
namespace {

TEST(WordCount, CountsEveryCaseOfTheSharedTable) {
  std::ifstream file(LECTORIN_WORD_COUNT_CASES);
  ASSERT_TRUE(file) << LECTORIN_WORD_COUNT_CASES;
  nlohmann::json table = nlohmann::json::parse(file);
  ASSERT_FALSE(table["cases"].empty());
  for (const auto& row : table["cases"]) {
    std::string text = row["text"];
    EXPECT_EQ(word_count(text), row["count"].get<size_t>()) << row["name"] << ": \"" << text << "\"";
  }
}

}  // namespace
}  // namespace lectorin
