/*
 * Runs TextMatcher over a JSON table of cases and compares the offset and length of each match,
 * then checks the context helpers on fixed texts with hand-counted offsets.
 */
#include "search/text_matcher.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

namespace lectorin {
namespace {

using nlohmann::json;

// The page's matcher passes the same table, so both find the same.
TEST(TextMatcher, FindsEveryCaseOfTheSharedTable) {
  std::ifstream file(LECTORIN_TESTING_DIR "/text-matching/cases.json");
  ASSERT_TRUE(file) << "the shared table of matching cases is missing";
  json table = json::parse(file);
  // An empty table would let the loop below pass without checking anything.
  ASSERT_FALSE(table["cases"].empty());
  for (const json& c : table["cases"]) {
    MatchOptions options{c.value("caseSensitive", false), c.value("wholeWord", false)};
    std::vector<std::vector<int32_t>> found;
    for (const TextMatch& match : TextMatcher(c["query"], options).find_all(utf16_of(c["text"]))) {
      found.push_back({match.offset, match.length});
    }
    // The table lists hits as [offset, length] pairs, left to right; no match compares as an empty
    // array.
    EXPECT_EQ(json(found), c["hits"]) << c["name"].get<std::string>();
  }
}

struct ContextCase {
  const char* name;
  std::string text;
  int32_t offset, end;  // of the match
  int count;
  std::string before, after;
};

TEST(TextMatcher, ContextStaysOnTheMatchLineAndKeepsCharactersWhole) {
  // Offsets are UTF-16 units while count is in characters: each emoji takes two units, so 林 spans
  // 4 to 5, and a count of 1 takes both units of its neighbour.
  const ContextCase cases[] = {
      {"short line", "他推开门，走进去。", 2, 4, 30, "他推", "，走进去。"},
      {"cut to the count", "一二三四五六七八九十", 5, 6, 3, "三四五", "七八九"},
      {"a line break ends it", "上一行\n他推开门\n下一行", 6, 8, 30, "他推", ""},
      {"a carriage return too", "前\r\n林远", 3, 5, 30, "", ""},
      {"emoji are never halved", "😀😀林😀😀", 4, 5, 1, "😀", "😀"},
  };
  for (const ContextCase& c : cases) {
    icu::UnicodeString text = utf16_of(c.text);
    EXPECT_EQ(text_before(text, c.offset, c.count), c.before) << c.name;
    EXPECT_EQ(text_after(text, c.end, c.count), c.after) << c.name;
  }
}

}  // namespace
}  // namespace lectorin
