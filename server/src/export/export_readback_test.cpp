// Every export format read back by independent tools: pandoc reads the
// Word, EPUB, Markdown and text files, epubcheck validates the book.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "export/docx_export.h"
#include "export/epub_export.h"
#include "export/markdown_export.h"
#include "export/text_export.h"
#include "testing/command.h"
#include "testing/temp_dir.h"

namespace lectorin {
namespace {

using nlohmann::json;

ExportedDocument sample(const std::string& title, std::vector<ExportedSection> chapters) {
  ExportedDocument document;
  document.id = "0123456789abcdef01234567";
  document.title = title;
  document.author = "林远 & Co";
  document.untitled_section = "无题";
  document.time_created = "2026-03-01T08:00:00.000Z";
  document.time_updated = "2026-03-05T10:32:13.123Z";
  document.chapters = std::move(chapters);
  return document;
}

// Chinese and English, the characters XML and Markdown treat specially,
// quotes, emoji, line breaks of every kind inside a paragraph.
ExportedDocument chinese_novel() {
  ExportedDocument document = sample(
      "长夜 & <北方> “歌” 🌙",
      {{"第一章 出发 & <起>",
        {"清晨出门。他说：“走吧！” 😀\n第二行里有 English & 'single' \"double\" quotes.", "He wrote 1 < 2 & 3 > 2."}},
       {"第二章 归来", {"傍晚，船靠了岸。\r\n她回头看了一眼。\r\r灯亮了。", "最后一段。"}}});
  document.attachments = {{"大纲", {"第一章：出发。\n第二章：归来。"}}};
  return document;
}

ExportedDocument english_story() {
  return sample("The Lighthouse", {{"Chapter 1: Fog", {"The fog came in at dusk.\nMr. 林 lit the lamp & waited."}},
                                   {"Chapter 2: Morning", {"By morning the sea was calm."}}});
}

std::string write_file(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
  return path.string();
}

// The text of pandoc inlines; breaks inside a paragraph read as line ends.
std::string inline_text(const json& inlines) {
  std::string out;
  for (const json& item : inlines) {
    const std::string& kind = item["t"];
    if (kind == "Str") out += item["c"].get<std::string>();
    if (kind == "Space") out += " ";
    if (kind == "SoftBreak" || kind == "LineBreak") out += "\n";
    if (kind == "RawInline") out += item["c"][1].get<std::string>();
    if (kind == "Span" || kind == "Link") out += inline_text(item["c"][1]);
    if (kind == "Emph" || kind == "Strong") out += inline_text(item["c"]);
  }
  return out;
}

// Headings as "# text" and paragraphs as their text, in document order,
// looking inside the divisions the readers wrap around files and sections.
void collect_blocks(const json& blocks, std::vector<std::string>& out) {
  for (const json& block : blocks) {
    const std::string& kind = block["t"];
    if (kind == "Header") out.push_back("# " + inline_text(block["c"][2]));
    // An empty paragraph is a reader's anchor for a file of the book, not text.
    if ((kind == "Para" || kind == "Plain") && !inline_text(block["c"]).empty()) out.push_back(inline_text(block["c"]));
    if (kind == "Div") collect_blocks(block["c"][1], out);
  }
}

struct ReadBack {
  json meta;
  std::vector<std::string> blocks;
};

ReadBack pandoc_read(const std::string& file, const std::string& reader) {
  CommandResult result = run_command("pandoc -f " + reader + " -t json " + shell_quoted(file));
  if (result.status != 0) throw std::runtime_error("pandoc failed: " + result.output);
  json ast = json::parse(result.output);
  ReadBack back{ast["meta"], {}};
  collect_blocks(ast["blocks"], back.blocks);
  return back;
}

std::string meta_text(const json& value) {
  if (value.is_null()) return "<none>";
  if (value["t"] == "MetaList") return meta_text(value["c"][0]);
  return inline_text(value["c"]);
}

// What a reader of each kind must find: headings and paragraphs, each line
// of a paragraph its own paragraph (Word, EPUB) or paragraphs as written
// (Markdown, text, where a single line end stays inside a paragraph).
std::vector<std::string> expected_blocks(const ExportedDocument& document, bool lines_are_paragraphs,
                                         const std::string& heading_mark) {
  std::vector<std::string> out;
  for (const auto* sections : {&document.chapters, &document.attachments}) {
    for (const ExportedSection& section : *sections) {
      out.push_back(heading_mark + section.title);
      for (const std::string& text : section.texts) {
        std::string normalised;
        for (size_t i = 0; i < text.size(); ++i) {
          if (text[i] != '\r') {
            normalised += text[i];
          } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
            normalised += '\n';
          }
        }
        std::string block;
        size_t start = 0;
        while (start <= normalised.size()) {
          size_t end = normalised.find('\n', start);
          if (end == std::string::npos) end = normalised.size();
          std::string line = normalised.substr(start, end - start);
          if (line.empty() || lines_are_paragraphs) {
            if (!block.empty()) out.push_back(block);
            block.clear();
            if (!line.empty()) out.push_back(line);
          } else {
            block += (block.empty() ? "" : "\n") + line;
          }
          start = end + 1;
        }
        if (!block.empty()) out.push_back(block);
      }
    }
  }
  return out;
}

std::vector<std::string> with_front(std::vector<std::string> front, const std::vector<std::string>& rest) {
  front.insert(front.end(), rest.begin(), rest.end());
  return front;
}

// A sample document, the language its book must declare, and a test name
// that stays the same from run to run (a function's address does not).
struct Sample {
  const char* name;
  ExportedDocument (*make)();
  const char* language;
};

class ExportReadBack : public ::testing::TestWithParam<Sample> {
 protected:
  TempDir dir_;
};

TEST_P(ExportReadBack, WordDocumentReadsBackWithTitleAuthorChaptersAndLines) {
  ExportedDocument document = GetParam().make();
  ReadBack back = pandoc_read(write_file(dir_.path() / "book.docx", write_docx(document)), "docx");
  EXPECT_EQ(meta_text(back.meta["title"]), document.title);
  EXPECT_EQ(meta_text(back.meta["author"]), document.author);
  EXPECT_EQ(back.blocks, expected_blocks(document, true, "# "));
}

TEST_P(ExportReadBack, EpubReadsBackAndPassesEpubcheck) {
  ExportedDocument document = GetParam().make();
  std::string file = write_file(dir_.path() / "book.epub", write_epub(document));
  ReadBack back = pandoc_read(file, "epub");
  EXPECT_EQ(meta_text(back.meta["title"]), document.title);
  EXPECT_EQ(meta_text(back.meta["author"]), document.author);
  EXPECT_EQ(meta_text(back.meta["language"]), GetParam().language);
  // pandoc takes the title page for what the metadata already says.
  EXPECT_EQ(back.blocks, expected_blocks(document, true, "# "));

  // The jar itself: Debian's /usr/bin/epubcheck is the same jar started
  // through binfmt_misc, which containers and build machines often lack.
  CommandResult check = run_command("java -jar /usr/share/java/epubcheck.jar " + shell_quoted(file));
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
}

TEST_P(ExportReadBack, MarkdownAndTextReadBackAsWritten) {
  ExportedDocument document = GetParam().make();
  ReadBack markdown = pandoc_read(write_file(dir_.path() / "book.md", write_markdown(document)), "commonmark");
  EXPECT_EQ(markdown.blocks, with_front({"# " + document.title}, expected_blocks(document, false, "# ")));
  // Plain text has no headings: every title comes back as a paragraph of its own.
  ReadBack text = pandoc_read(write_file(dir_.path() / "book.txt", write_text(document)), "commonmark");
  EXPECT_EQ(text.blocks, with_front({document.title}, expected_blocks(document, false, "")));
}

INSTANTIATE_TEST_SUITE_P(Documents, ExportReadBack,
                         ::testing::Values(Sample{"ChineseNovel", chinese_novel, "zh-CN"},
                                           Sample{"EnglishStory", english_story, "en"}),
                         [](const ::testing::TestParamInfo<Sample>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lectorin
