/*
 * Checks the shared text helpers of the exporters: splitting into lines, finding Chinese
 * stretches, choosing a document's language, cleaning text for XML and reading stored times. The
 * larger tests run a table of cases through one loop and print the failing input or case name, so
 * a new rule usually needs only a new row.
 */
#include "export/export_text.h"

#include <gtest/gtest.h>

namespace lectorin {
namespace {

TEST(TextLines, SplitsAtEveryLineEndAndSkipsBlankLines) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // A line of spaces, tabs or ideographic spaces counts as blank and goes, but ideographic spaces
  // that indent a real line stay.
  const std::vector<Case> cases = {
      {"一\n二", {"一", "二"}}, {"one\r\ntwo\rthree\n", {"one", "two", "three"}}, {"甲\n\n \t　\n乙", {"甲", "乙"}},
      {"\r\n\r\n", {}},         {"　　缩进的一行", {"　　缩进的一行"}},           {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    // The views are copied into strings so that the result can be compared with the expected
    // vector.
    for (std::string_view line : text_lines(c.text)) lines.emplace_back(line);
    EXPECT_EQ(lines, c.lines) << c.text;
  }
}

TEST(ScriptRuns, MarksChineseStretchesAndKeepsNeutralMarksWithTheirRun) {
  struct Case {
    std::string line;
    std::vector<std::pair<std::string, bool>> runs;
  };
  // Spaces and digits have no script of their own: "2024 " joins the 年 after it, and the space
  // after 你好 stays with 你好. With no letters at all the run is not Chinese, while a full-width
  // comma is Chinese even between two Latin letters.
  const std::vector<Case> cases = {
      {"He said 你好 twice.", {{"He said ", false}, {"你好 ", true}, {"twice.", false}}},
      {"“走吧！”他说。", {{"“走吧！”他说。", true}}},
      {"2024 年 spring", {{"2024 年 ", true}, {"spring", false}}},
      {"... 123", {{"... 123", false}}},
      {"A，B", {{"A", false}, {"，", true}, {"B", false}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, bool>> runs;
    for (const ScriptRun& run : script_runs(c.line)) runs.emplace_back(std::string(run.text), run.chinese);
    EXPECT_EQ(runs, c.runs) << c.line;
  }
}

TEST(DocumentLanguage, ChineseWhenItCarriesTheText) {
  auto document = [](std::string title, std::string text) {
    ExportedDocument d;
    d.title = std::move(title);
    d.chapters.push_back({"", {std::move(text)}});
    return d;
  };
  struct Case {
    const char* name;
    ExportedDocument document;
    const char* language;
  };
  // Neither script wins by merely appearing: 林远 leaves an English letter "en", and Moby Dick
  // leaves a Chinese note "zh-CN". Digits alone fall back to "en".
  const std::vector<Case> cases = {
      {"Chinese prose", document("长夜", "清晨出门，雾还没有散。"), "zh-CN"},
      {"English prose", document("The Night", "The fog had not lifted yet."), "en"},
      {"English with a Chinese name", document("Letters", "Dear 林远, the river is high this spring."), "en"},
      {"Chinese with English words", document("笔记", "今天读了 Moby Dick，写得很好，值得再读一遍。"), "zh-CN"},
      {"no letters at all", document("", "1984"), "en"},
  };
  for (const Case& c : cases) EXPECT_EQ(document_language(c.document), c.language) << c.name;
}

TEST(XmlSafe, DropsWhatXmlCannotHoldAndKeepsTheRest) {
  struct Case {
    std::string text;
    std::string safe;
  };
  // The NUL case passes its length, 3, because a string built from the bare literal would end at
  // the zero byte. Tab, newline and carriage return are the control characters kept here.
  const std::vector<Case> cases = {
      {"a & b < c \"d\" 😀", "a & b < c \"d\" 😀"},
      {std::string("a\0b", 3), "ab"},
      {"tab\tand\nline\r", "tab\tand\nline\r"},
      {"bell\x07 form\x0c", "bell form"},
      {"\xef\xbf\xbe\xef\xbf\xbf!", "!"},            // U+FFFE, U+FFFF
      {"cut \xe5\xad", "cut "},                      // a sequence broken off
      {"\xc0\xafover\xed\xa0\x80long", "overlong"},  // overlong form, lone surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(xml_safe(c.text), c.safe) << c.text;
}

TEST(ExportTimes, WholeSecondsAndEpoch) {
  EXPECT_EQ(whole_seconds("2026-12-15T10:32:13.123Z"), "2026-12-15T10:32:13Z");
  // One day of 86400 seconds plus one second.
  EXPECT_EQ(epoch_seconds("1970-01-02T00:00:01.000Z"), 86401);
  // An unreadable time gives 0 rather than an exception.
  EXPECT_EQ(epoch_seconds("not a time"), 0);
}

}  // namespace
}  // namespace lectorin
