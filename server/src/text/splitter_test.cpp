/*
 * Pins down how pasted text is cut: which lines count as headings, how a body is packed into
 * paragraphs under a character limit, and how both combine into titled chapters. The paragraph
 * cases go through the cuts from blank lines to line ends, sentence ends and single characters.
 * Expected values are built from repeated characters, so each limit can be checked by simple
 * addition.
 */
#include "text/splitter.h"

#include <gtest/gtest.h>

#include "text/utf8.h"

namespace lectorin {
namespace {

TEST(HeadingTitle, RecognisesChapterHeadings) {
  struct Case {
    const char* line;
    const char* title;  // nullptr: not a heading
  };
  // Leading ideographic spaces are dropped, while the one inside a title stays; Markdown marks go
  // from both ends.
  const Case cases[] = {
      {"第一章 风起", "第一章 风起"},
      {"　　第十二章　归途", "第十二章　归途"},
      {"第3回", "第3回"},
      {"第一百零八节 尾声", "第一百零八节 尾声"},
      {"第二卷", "第二卷"},
      {"Chapter 3: The Road", "Chapter 3: The Road"},
      {"CHAPTER XII", "CHAPTER XII"},
      {"# 序幕", "序幕"},
      {"### Part Two ###", "Part Two"},
      {"第一章他推开门，看见院子里站满了人。", nullptr},  // a sentence, not a heading
      {"第几章都无所谓", nullptr},
      {"#hashtag", nullptr},
      {"Chapters of my life", nullptr},
      {"Chapter and verse", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    auto title = heading_title(c.line);
    if (c.title) {
      ASSERT_TRUE(title.has_value()) << c.line;
      EXPECT_EQ(*title, c.title) << c.line;
    } else {
      EXPECT_FALSE(title.has_value()) << c.line;
    }
  }
}

std::string repeat(const std::string& unit, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += unit;
  return out;
}

bool valid_utf8(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    size_t length = utf8_sequence_length(static_cast<unsigned char>(text[at]));
    // A character cut in two is caught here: its lead byte promises more bytes than the text still
    // holds.
    if (at + length > text.size()) return false;
    for (size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80) return false;
    }
    at += length;
  }
  return true;
}

TEST(CutParagraphs, PacksBlocksUpToTheTarget) {
  // Three blocks of 40 characters, target 100: the first two share a paragraph.
  std::string block = repeat("字", 40);
  // 40 + 2 + 40 makes 82 characters, and the third block would bring it to 124.
  auto paragraphs = cut_paragraphs(block + "\n\n" + block + "\n\n" + block, 100);
  ASSERT_EQ(paragraphs.size(), 2u);
  EXPECT_EQ(paragraphs[0], block + "\n\n" + block);
  EXPECT_EQ(paragraphs[1], block);
}

TEST(CutParagraphs, LongBlockIsCutAtLineEndsThenSentences) {
  std::string line = repeat("天", 30);
  // Two lines and their break take 61 characters; a third would make 92, over 70.
  auto by_lines = cut_paragraphs(line + "\n" + line + "\n" + line + "\n" + line, 70);
  ASSERT_EQ(by_lines.size(), 2u);
  EXPECT_EQ(by_lines[0], line + "\n" + line);

  std::string sentence = repeat("云", 29) + "。";
  // Each sentence has 30 characters, so pairs of 60 fit under 70 and the fifth sentence is left
  // alone.
  auto by_sentences = cut_paragraphs(repeat(sentence, 5), 70);
  ASSERT_EQ(by_sentences.size(), 3u);
  EXPECT_EQ(by_sentences[0], sentence + sentence);
  EXPECT_EQ(by_sentences[2], sentence);
}

TEST(CutParagraphs, SentenceKeepsItsClosingQuote) {
  // 23 characters with both quotes, so two never fit in 30 and each cut must fall after the
  // closing quote.
  std::string sentence = "“" + repeat("好", 20) + "！”";
  auto paragraphs = cut_paragraphs(repeat(sentence, 3), 30);
  ASSERT_EQ(paragraphs.size(), 3u);
  for (const auto& p : paragraphs) EXPECT_EQ(p, sentence);
}

TEST(CutParagraphs, HardCutNeverSplitsACharacter) {
  // No blank line, line end or sentence end: only a hard cut is left.
  std::string text = repeat("漢😀", 500);
  // The text has 1000 code points and the limit is 333, so at least four paragraphs are needed.
  auto paragraphs = cut_paragraphs(text, 1000 / 3);
  ASSERT_GT(paragraphs.size(), 2u);
  std::string joined;
  for (const auto& p : paragraphs) {
    EXPECT_TRUE(valid_utf8(p));
    EXPECT_LE(utf8_count(p), 1000u / 3);
    joined += p;
  }
  EXPECT_EQ(joined, text);
}

TEST(CutParagraphs, NoTextIsLost) {
  std::string text = "First line.\nSecond line! Third?\n\n\n  Indented block.\n\n" + repeat("Lorem ipsum. ", 200);
  auto paragraphs = cut_paragraphs(text, 120);
  std::string kept;
  for (const auto& p : paragraphs) kept += p;
  std::string expected_letters, kept_letters;
  // White space is left out of the comparison because cutting may drop it at the joints.
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) expected_letters += c;
  for (char c : kept)
    if (!std::isspace(static_cast<unsigned char>(c))) kept_letters += c;
  EXPECT_EQ(kept_letters, expected_letters);
}

TEST(SplitText, OpeningTextBecomesItsOwnChapter) {
  auto chapters = split_text("楔子的文字\r\n\r\n第一章 风起\r\n他走了。\n\n第二章 云涌\n她来了。\n", "开篇", "第一章");
  ASSERT_EQ(chapters.size(), 3u);
  EXPECT_EQ(chapters[0].title, "开篇");
  EXPECT_EQ(chapters[0].paragraphs, std::vector<std::string>{"楔子的文字"});
  EXPECT_EQ(chapters[1].title, "第一章 风起");
  EXPECT_EQ(chapters[1].paragraphs, std::vector<std::string>{"他走了。"});
  EXPECT_EQ(chapters[2].title, "第二章 云涌");
  EXPECT_EQ(chapters[2].paragraphs, std::vector<std::string>{"她来了。"});
}

TEST(SplitText, TextWithoutHeadingsIsOneChapter) {
  // 26 characters stay under the default target of 1000, so the blank line causes no cut.
  auto chapters = split_text("Just some text.\n\nAnd more.", "Opening", "Chapter 1");
  ASSERT_EQ(chapters.size(), 1u);
  EXPECT_EQ(chapters[0].title, "Chapter 1");
  EXPECT_EQ(chapters[0].paragraphs.size(), 1u);
}

TEST(SplitText, EmptyChapterKeepsItsHeading) {
  // Nothing precedes the first heading, so no opening chapter appears.
  auto chapters = split_text("# One\n\n# Two\ntext", "Opening", "Chapter 1");
  ASSERT_EQ(chapters.size(), 2u);
  EXPECT_TRUE(chapters[0].paragraphs.empty());
  EXPECT_EQ(chapters[1].paragraphs, std::vector<std::string>{"text"});
}

TEST(SplitText, BlankTextGivesNothing) { EXPECT_TRUE(split_text(" \n\n\t\n", "Opening", "Chapter 1").empty()); }

}  // namespace
}  // namespace lectorin
