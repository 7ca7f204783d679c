// Whole documents in and out over HTTP: an import split into chapters and
// paragraphs, and the export download in each of its formats.
#include <gtest/gtest.h>

#include <fstream>

#include "server_process.h"
#include "testing/command.h"

namespace lectorin {
namespace {

using nlohmann::json;

struct ImportedChapter {
  std::string title;
  std::vector<std::string> paragraphs;
  bool operator==(const ImportedChapter& other) const { return title == other.title && paragraphs == other.paragraphs; }
};

class DocumentFilesTest : public ::testing::Test {
 protected:
  json call(const std::string& action, const json& body = json::object()) { return server_.call(action, body); }

  std::string import(const std::string& title, const std::string& text, const std::string& template_id = "novel") {
    return call("documents.importText", {{"title", title}, {"templateId", template_id}, {"content", text}})["id"];
  }

  // Every chapter with the text of each of its paragraphs, in order.
  std::vector<ImportedChapter> chapters_of(const std::string& doc) {
    std::vector<ImportedChapter> out;
    for (const json& chapter : call("chapters.list", {{"docId", doc}})) {
      ImportedChapter read{chapter["title"], {}};
      json pages = call("paragraphDrafts.listChapter", {{"docId", doc}, {"chapterId", chapter["id"]}});
      for (const json& page : pages) {
        EXPECT_EQ(page["drafts"].size(), 1u) << "an imported paragraph has one version";
        if (!page["drafts"].empty()) read.paragraphs.push_back(page["drafts"][0]["content"]);
      }
      out.push_back(std::move(read));
    }
    return out;
  }

  std::string write_file(const std::string& name, const std::string& content) {
    std::filesystem::path path = server_.root() / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  ServerProcess server_;
};

std::ostream& operator<<(std::ostream& out, const ImportedChapter& chapter) {
  return out << chapter.title << " (" << chapter.paragraphs.size() << " paragraphs)";
}

TEST_F(DocumentFilesTest, ImportMakesAChapterPerHeadingAndOneForTheOpening) {
  std::string text = "楔子的文字。\n\n第一章 出发\n清晨出门。\n\n第二十章 归来\n傍晚回家。\n";
  json doc = call("documents.importText", {{"title", "游记"}, {"content", text}});
  EXPECT_EQ(doc["title"], "游记");
  std::vector<ImportedChapter> expected = {
      {"开篇", {"楔子的文字。"}}, {"第一章 出发", {"清晨出门。"}}, {"第二十章 归来", {"傍晚回家。"}}};
  EXPECT_EQ(chapters_of(doc["id"]), expected);
}

// A long novel's manuscript: 60 chapters of 25,000 characters, each in
// paragraphs of 200 to 900 characters with a blank line between them.
TEST_F(DocumentFilesTest, ImportsAManuscriptOfOneAndAHalfMillionCharacters) {
  const std::string sentence = "江上起了薄雾，渡口的灯一盏一盏亮起来。";  // 19 characters
  std::string text;
  std::vector<ImportedChapter> expected;
  size_t characters = 0;
  for (int c = 1; c <= 60; ++c) {
    std::string title = "第" + std::to_string(c) + "章 夜渡";
    text += title + "\n\n";
    // The splitter packs whole blocks into paragraphs of at most 1,000
    // characters, a blank line (two characters) between two blocks.
    ImportedChapter chapter{title, {}};
    std::string current;
    size_t current_count = 0;
    size_t chapter_characters = 0;
    for (int p = 0; chapter_characters < 25000; ++p) {
      std::string block;
      size_t sentences = 10 + (p * 7 + c) % 38;
      for (size_t s = 0; s < sentences; ++s) block += sentence;
      size_t count = sentences * 19;
      text += block + "\n\n";
      chapter_characters += count;
      if (current_count > 0 && current_count + 2 + count > 1000) {
        chapter.paragraphs.push_back(current);
        current.clear();
        current_count = 0;
      }
      current += (current.empty() ? "" : "\n\n") + block;
      current_count += (current_count > 0 ? 2 : 0) + count;
    }
    characters += chapter_characters;
    chapter.paragraphs.push_back(current);
    expected.push_back(std::move(chapter));
  }
  ASSERT_GE(characters, 1500000u);

  std::string doc = import("长篇", text);
  std::vector<ImportedChapter> chapters = chapters_of(doc);
  ASSERT_EQ(chapters.size(), expected.size());
  for (size_t i = 0; i < chapters.size(); ++i) EXPECT_EQ(chapters[i], expected[i]) << "chapter " << i + 1;
}

// The reply's Content-Type, the saved file's extension, and the first bytes
// of the file, for every format and for a call that names none.
TEST_F(DocumentFilesTest, ExportAnswersEachFormatWithItsTypeAndName) {
  const std::string title = "春日/游记 #1;\"终\"";
  std::string doc = import(title, "第一章 出发\n清晨出门。\n");
  struct Case {
    json format;  // null: not given
    std::string content_type, extension, starts_with;
  };
  const std::vector<Case> cases = {
      {nullptr, "text/markdown; charset=utf-8", ".md", "# " + title},
      {"markdown", "text/markdown; charset=utf-8", ".md", "# " + title},
      {"text", "text/plain; charset=utf-8", ".txt", title + "\n"},
      {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", ".docx", "PK"},
      {"epub", "application/epub+zip", ".epub", "PK\x03\x04\x0a\x00\x00\x00\x00\x00"},  // stored, not deflated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format.dump());
    json body = {{"docId", doc}};
    if (!c.format.is_null()) body["format"] = c.format;
    RawReply reply = raw_post(server_, "documents.export", body);
    EXPECT_EQ(reply.head.substr(0, 12), "HTTP/1.1 200") << reply.head;
    EXPECT_EQ(reply.header("Content-Type"), c.content_type);
    std::string disposition = reply.header("Content-Disposition");
    EXPECT_EQ(disposition.rfind("attachment", 0), 0u) << disposition;
    EXPECT_EQ(decoded_utf8_filename(disposition), title + c.extension) << disposition;
    EXPECT_EQ(reply.body.substr(0, c.starts_with.size()), c.starts_with);
  }
}

TEST_F(DocumentFilesTest, ExportHoldsOnlyTheCurrentVersions) {
  std::string doc = import("游记", "第一章 出发\n清晨出门。\n\n第二章 归来\n傍晚回家。\n");
  json chapters = call("chapters.list", {{"docId", doc}});
  ASSERT_EQ(chapters.size(), 2u);
  json where = {{"docId", doc}, {"chapterId", chapters[1]["id"]}};
  where["paragraphId"] = call("paragraphs.list", where)[0]["id"];
  where["content"] = "夜里才回家。";
  call("paragraphDrafts.create", where);

  const std::string& body = raw_post(server_, "documents.export", {{"docId", doc}}).body;
  EXPECT_EQ(body, "# 游记\n\n## 第一章 出发\n\n清晨出门。\n\n## 第二章 归来\n\n夜里才回家。\n");
}

// Attachments stay out unless asked for; then they follow the chapters under
// their names in the language the page asks in.
TEST_F(DocumentFilesTest, AttachmentsFollowTheChaptersOnlyWhenAsked) {
  std::string doc = import("长夜", "第一章 风起\n甲段。\n");
  call("attachments.ensure", {{"docId", doc}, {"type", "characters"}});
  call("attachmentDrafts.create", {{"docId", doc}, {"type", "characters"}, {"content", "林远：摆渡人。"}});
  call("attachments.ensure", {{"docId", doc}, {"type", "outline"}});  // no text: left out
  struct Case {
    json include;
    std::vector<std::string> headers;
    std::string tail;
  };
  const std::vector<Case> cases = {
      {nullptr, {}, "## 第一章 风起\n\n甲段。\n"},
      {false, {}, "## 第一章 风起\n\n甲段。\n"},
      {true, {}, "## 第一章 风起\n\n甲段。\n\n## 人物\n\n林远：摆渡人。\n"},
      {true, {"X-Language: en"}, "## 第一章 风起\n\n甲段。\n\n## Characters\n\n林远：摆渡人。\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.include.dump() + (c.headers.empty() ? "" : " " + c.headers[0]));
    json body = {{"docId", doc}};
    if (!c.include.is_null()) body["includeAttachments"] = c.include;
    std::string exported = raw_post(server_, "documents.export", body, c.headers).body;
    EXPECT_EQ(exported, "# 长夜\n\n" + c.tail);
  }
}

// The writer's name from the settings reaches the Word document's
// properties, as Word's own reader (here pandoc) finds them.
TEST_F(DocumentFilesTest, WordExportCarriesTheWritersName) {
  std::string doc = import("长夜", "第一章 风起\n甲段。\n");
  call("settings.update", {{"authorName", "沈青禾"}});
  EXPECT_EQ(call("settings.get")["authorName"], "沈青禾");
  std::string file =
      write_file("book.docx", raw_post(server_, "documents.export", {{"docId", doc}, {"format", "docx"}}).body);
  CommandResult read = run_command("pandoc -f docx -t markdown -s " + shell_quoted(file));
  ASSERT_EQ(read.status, 0) << read.output;
  EXPECT_NE(read.output.find("author: 沈青禾"), std::string::npos) << read.output;
  EXPECT_NE(read.output.find("title: 长夜"), std::string::npos) << read.output;
  EXPECT_NE(read.output.find("# 第一章 风起"), std::string::npos) << read.output;
}

}  // namespace
}  // namespace lectorin
