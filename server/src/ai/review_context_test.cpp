/*
 * Runs the review context against a small novel kept in a temporary data directory. The fixture
 * stores an outline with two versions and a chapter of three paragraphs, and tests either compare
 * the joined text or build the context themselves to look at its blocks and cuts. Expected strings
 * spell out labels, separators and order, so a change to the wording or layout of a block shows up
 * here. Another test holds the Markdown export and the context to the same reading of a paragraph,
 * and two need no store: they check token estimates and text shortening alone.
 */
#include "ai/review_context.h"

#include <gtest/gtest.h>

#include <optional>

#include "export/markdown_export.h"
#include "resources/attachments.h"
#include "resources/chapters.h"
#include "resources/document_text.h"
#include "resources/documents.h"
#include "resources/drafts.h"
#include "resources/paragraphs.h"
#include "storage/data_service.h"
#include "testing/temp_dir.h"
#include "text/utf8.h"

namespace lectorin {
namespace {

// A novel with an outline, one chapter of three paragraphs, and an older
// version of the last paragraph.
class ReviewContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_.open();
    data_.transact([&](Store& s) {
      doc_ = create_document(s, "书", "", "novel")["id"];
      // Two versions of the outline are stored, so an expected "新大纲" shows that the later one was
      // read.
      std::string outline = ensure_attachment(s, doc_, "outline")["id"];
      create_version(s, kAttachmentVersions, doc_, outline, "大纲内容");
      outline_v2_ = create_version(s, kAttachmentVersions, doc_, outline, "新大纲")["id"];
      chapter_ = create_chapter(s, doc_, "第一章")["id"];
      for (const char* text : {"甲段", "乙段", "丙段旧"}) {
        std::string p = create_paragraph(s, doc_, chapter_, "")["id"];
        std::string v = create_version(s, kParagraphVersions, doc_, p, text)["id"];
        // Both lists are filled together: `versions_[i]` is the first version of `paragraphs_[i]`.
        paragraphs_.push_back(p);
        versions_.push_back(v);
      }
      // The id of this version is not kept, so `versions_[2]` goes on naming "丙段旧" while the
      // paragraph itself now reads "丙段新". That gap lets a test tell the version a conversation
      // names from the paragraph's present text.
      create_version(s, kParagraphVersions, doc_, paragraphs_[2], "丙段新");
    });
  }

  // Builds the context in a transaction of its own, so it sees what earlier transactions of the
  // same test wrote.
  std::string context(const ConversationTarget& target, size_t budget = kDefaultContextBudget) {
    return data_.transact([&](Store& s) { return build_review_context(s, doc_, target, budget).text(); });
  }

  // Must stay above `data_`, which is built from its path and has to be destroyed before the
  // directory is.
  TempDir dir_;
  DataService data_{dir_.path()};
  std::string doc_, chapter_, outline_v2_;
  std::vector<std::string> paragraphs_, versions_;
};

// The conversation names the older version, so the last block reads "丙段旧" although "丙段新" is stored
// after it. The two paragraphs before it share one block, parted by a blank line, while blocks are
// parted by a rule.
TEST_F(ReviewContextTest, ParagraphReviewUsesTheVersionOfTheConversation) {
  std::string text = context({"paragraph_review", paragraphs_[2], versions_[2], chapter_});
  EXPECT_EQ(text, "[大纲]\n新大纲\n\n---\n\n[前面段落]\n甲段\n\n乙段\n\n---\n\n[当前段落]\n丙段旧");
}

// With nothing before the paragraph, the label "[前面段落]" and its separator must vanish too, not
// stand over an empty text.
TEST_F(ReviewContextTest, FirstParagraphHasNoBlockBeforeIt) {
  std::string text = context({"paragraph_review", paragraphs_[0], versions_[0], chapter_});
  EXPECT_EQ(text, "[大纲]\n新大纲\n\n---\n\n[当前段落]\n甲段");
}

TEST_F(ReviewContextTest, ChapterFullTextAndAttachment) {
  // No version is named here, so the third paragraph appears with its newer text.
  EXPECT_EQ(context({"chapter_review", chapter_, "", ""}),
            "[大纲]\n新大纲\n\n---\n\n[章节内容]\n甲段\n\n乙段\n\n丙段新");
  // The whole document adds the chapter's title as a heading, which the review of a single chapter
  // leaves out.
  EXPECT_EQ(context({"casual", doc_, "", ""}), "[大纲]\n新大纲\n\n---\n\n[全文]\n# 第一章\n\n甲段\n\n乙段\n\n丙段新");
  // An attachment under review is the only block and carries no label.
  EXPECT_EQ(context({"attachment_review", "outline", "", ""}), "新大纲");
}

TEST_F(ReviewContextTest, LongContextIsCutFarFromTheParagraph) {
  std::string long_text(3000, 'a');
  // The long text becomes the newest version of the first paragraph, the one farthest from the
  // paragraph under review, so the cut should fall on it.
  data_.transact([&](Store& s) { create_version(s, kParagraphVersions, doc_, paragraphs_[0], long_text); });
  std::string text = context({"paragraph_review", paragraphs_[2], versions_[2], chapter_}, 500);
  // The budget counts characters, not bytes, and covers labels, separators and the cut marker as
  // well as the text.
  EXPECT_LE(utf8_count(text), 500u);
  EXPECT_NE(text.find("已省略"), std::string::npos);
  EXPECT_NE(text.find("[当前段落]\n丙段旧"), std::string::npos);  // the paragraph under review survives whole
  EXPECT_NE(text.find("乙段"), std::string::npos);                // and the text right before it
}

TEST_F(ReviewContextTest, BlocksSayWhereTheBudgetCutThem) {
  data_.transact(
      [&](Store& s) { create_version(s, kParagraphVersions, doc_, paragraphs_[0], std::string(3000, 'a')); });
  ReviewContext cut = data_.transact([&](Store& s) {
    return build_review_context(s, doc_, {"paragraph_review", paragraphs_[2], versions_[2], chapter_}, 500);
  });
  // An assertion rather than an expectation, because the lines below index three blocks: outline,
  // text before, paragraph.
  ASSERT_EQ(cut.blocks.size(), 3u);
  EXPECT_EQ(cut.blocks[0].name, "context.attachments");
  EXPECT_FALSE(cut.blocks[0].cut);
  EXPECT_EQ(cut.blocks[1].name, "context.before");
  ASSERT_TRUE(cut.blocks[1].cut);
  EXPECT_TRUE(cut.blocks[1].cut->at_start);
  // The number the model reads in the marker has to equal the one reported in `omitted`.
  EXPECT_NE(cut.blocks[1].text.find("已省略 " + std::to_string(cut.blocks[1].cut->omitted) + " 字"), std::string::npos);
  EXPECT_EQ(cut.blocks[2].name, "context.paragraph");
  EXPECT_FALSE(cut.blocks[2].cut);
  EXPECT_EQ(cut.blocks[2].text, "丙段旧");

  ReviewContext attachment = data_.transact([&](Store& s) {
    return build_review_context(s, doc_, {"attachment_review", "outline", "", ""}, 3);
  });
  ASSERT_EQ(attachment.blocks.size(), 1u);
  ASSERT_TRUE(attachment.blocks[0].cut);
  EXPECT_FALSE(attachment.blocks[0].cut->at_start);
  EXPECT_EQ(attachment.blocks[0].cut->omitted, 3u);  // nothing of "新大纲" fits beside the marker
}

// ASCII is rounded up to whole tokens: "abcde" is five quarters, so 2. In "一 a" the Chinese
// character gives 1 and the space and letter together another 1. The dashes in "——" are not ASCII,
// so they count one each.
TEST(EstimateTokens, ChineseCharactersCountOneAndAsciiAQuarter) {
  struct Case {
    std::string text;
    size_t tokens;
  };
  const Case cases[] = {{"", 0}, {"abcd", 1}, {"abcde", 2}, {"一二三", 3}, {"一 a", 2}, {"——", 2}};
  for (const Case& c : cases) EXPECT_EQ(estimate_tokens(c.text), c.tokens) << c.text;
}

// Export and the review context mean the same by a paragraph's text: its
// current version, else its newest, else nothing.
TEST_F(ReviewContextTest, ExportAndReviewReadTheSameTextOfAParagraph) {
  struct Case {
    const char* name;
    std::vector<std::string> versions;  // oldest first
    std::optional<size_t> current;      // index into versions; nullopt clears it
    std::string text;
  };
  // The first case makes the older of two versions current, so taking the newest would fail it.
  // The second clears the current version, so the newest has to step in.
  const std::vector<Case> cases = {
      {"an older version made current", {"初稿", "二稿"}, 0, "初稿"},
      {"no current version", {"初稿", "二稿"}, std::nullopt, "二稿"},
      {"no version at all", {}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    std::string chapter, paragraph;
    std::string markdown = data_.transact([&](Store& s) {
      // The case's name serves as the chapter title, which gives each chapter a heading that can
      // be found again in the export.
      chapter = create_chapter(s, doc_, c.name)["id"];
      paragraph = create_paragraph(s, doc_, chapter, "")["id"];
      std::vector<std::string> ids;
      for (const std::string& text : c.versions) {
        ids.push_back(create_version(s, kParagraphVersions, doc_, paragraph, text)["id"]);
      }
      // An empty id stands for no current version. The case without versions uses it as well, so
      // `ids` is not indexed while empty.
      std::string current = c.current ? ids[*c.current] : "";
      update_paragraph(s, doc_, chapter, paragraph, current, std::nullopt);
      return write_markdown(read_for_export(s, doc_, false, "zh"));
    });
    std::string heading = std::string("\n## ") + c.name + "\n";
    // Each case adds its chapter after the earlier ones, so what follows its heading up to the end
    // of the export is this chapter's text alone.
    std::string exported = markdown.substr(markdown.rfind(heading) + heading.size());
    EXPECT_EQ(exported, c.text.empty() ? "" : "\n" + c.text + "\n") << c.name;
    std::string chapter_review = context({"chapter_review", chapter, "", ""});
    // The reviewed block comes last in the context, so the rest of the string after its label is
    // exactly its text.
    EXPECT_EQ(chapter_review.substr(chapter_review.rfind("[章节内容]\n") + std::string("[章节内容]\n").size()), c.text)
        << c.name;
    // The version id is left empty, so the review has to fall back on the paragraph's own text.
    std::string paragraph_review = context({"paragraph_review", paragraph, "", chapter});
    EXPECT_EQ(paragraph_review.substr(paragraph_review.rfind("[当前段落]\n") + std::string("[当前段落]\n").size()),
              c.text)
        << c.name;
  }
}

TEST(ShortenText, CutsWholeCharactersAndSaysSo) {
  std::string text = "一二三四五六七八九十";
  // Keeping 3 of 10 characters omits 7. An end cut keeps "一二三" and puts the marker after it, a
  // start cut keeps "八九十" with the marker before it.
  std::string end_cut = shorten_text(text, 3, false);
  EXPECT_EQ(end_cut.rfind("一二三\n", 0), 0u);
  EXPECT_NE(end_cut.find("已省略 7 字"), std::string::npos);
  std::string start_cut = shorten_text(text, 3, true);
  EXPECT_EQ(start_cut.substr(start_cut.size() - std::string("\n八九十").size()), "\n八九十");
  // A limit equal to the length cuts nothing and adds no marker.
  EXPECT_EQ(shorten_text(text, 10, true), text);
}

}  // namespace
}  // namespace lectorin
