// What no reader shows but Word and LibreOffice need: the layout hints of
// Chinese text and a document without empty runs. Read through libzip and
// libxml2's XPath, not through our own writers.
#include "export/docx_export.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <zip.h>

#include <memory>

#include "export/export_text.h"

namespace lectorin {
namespace {

// Reads one entry back into memory. A name the archive lacks gives an empty string, which Part
// then rejects as not well-formed, so a missing part still fails the test.
std::string entry_of(const std::string& archive, const char* name) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller: libzip reads straight from `archive` and never frees
  // it, so the string has to stay alive until zip_close.
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (!zip) throw std::runtime_error("not a zip archive");
  std::string out;
  zip_file_t* file = zip_fopen(zip, name, 0);
  if (file) {
    char chunk[65536];
    // zip_fread returns the bytes read, 0 at the end and -1 on an error. The signed type lets both
    // of the latter stop the loop.
    zip_int64_t read = 0;
    while ((read = zip_fread(file, chunk, sizeof chunk)) > 0) out.append(chunk, static_cast<size_t>(read));
    zip_fclose(file);
  }
  zip_close(zip);
  return out;
}

// A parsed part and XPath over it with the "w" prefix bound.
class Part {
 public:
  explicit Part(const std::string& xml)
      : doc_(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET), xmlFreeDoc),
        context_(doc_ ? xmlXPathNewContext(doc_.get()) : nullptr, xmlXPathFreeContext) {
    // A failed parse leaves doc_ null and so context_ null too; this one check covers both.
    if (!context_) throw std::runtime_error("not well-formed XML");
    xmlXPathRegisterNs(context_.get(), BAD_CAST "w",
                       BAD_CAST "http://schemas.openxmlformats.org/wordprocessingml/2006/main");
  }

  // The string value of every node the expression selects.
  std::vector<std::string> values(const char* expression) const {
    // An expression that cannot be evaluated, or that yields a number or string instead of nodes,
    // gives an empty list, just like one that selects nothing.
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(BAD_CAST expression, context_.get()), xmlXPathFreeObject);
    std::vector<std::string> out;
    if (!result || !result->nodesetval) return out;
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
      // Returns a fresh copy of all text below the node, which the caller frees with xmlFree. For
      // a w:r this joins its w:t texts; a w:tab adds nothing.
      xmlChar* text = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
      out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      xmlFree(text);
    }
    return out;
  }

 private:
  // The order of these two members matters: the context points into the document, so doc_ must be
  // built first and destroyed last.
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc_;
  std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context_;
};

ExportedDocument document_of(std::string title, std::vector<std::string> texts) {
  ExportedDocument document;
  document.id = "d";
  document.title = std::move(title);
  document.time_created = document.time_updated = "2026-03-05T10:32:13.123Z";
  document.chapters.push_back({"", std::move(texts)});  // a chapter without a title
  return document;
}

TEST(DocxExport, ChineseRunsCarryTheEastAsianHintAndNoRunIsEmpty) {
  // The first text mixes LF, CRLF, a blank line, a tab and ideographic spaces; the empty text and
  // the lone control character are there to tempt the writer into empty runs.
  std::string docx = write_docx(
      document_of("长夜", {"“走吧。”\n\n\tHe left.\r\n　　缩进的一行\n", "", "Mixed 中文 line\twith a tab", "\x01"}));
  Part body(entry_of(docx, "word/document.xml"));
  EXPECT_TRUE(body.values("//w:r[not(w:t) and not(w:tab)]").empty()) << "a run without content";
  EXPECT_TRUE(body.values("//w:t[string-length(.) = 0]").empty()) << "an empty text";
  EXPECT_TRUE(body.values("//w:p[w:pPr/w:pStyle/@w:val='Heading1'][w:r]").empty()) << "a run in an empty heading";
  // Runs are matched by their text, not by node: a run counts as hinted when some hinted run has
  // the same text.
  for (const std::string& run : body.values("//w:r")) {
    bool hinted = false;
    // The hint belongs to a run exactly when its text holds Chinese.
    for (const std::string& hinted_run : body.values("//w:r[w:rPr/w:rFonts/@w:hint='eastAsia']")) {
      hinted = hinted || hinted_run == run;
    }
    EXPECT_EQ(hinted, has_chinese(run)) << run;
  }
  // "He left." is expected without its tab because a w:tab element has no string value, while
  // ideographic spaces are ordinary characters and stay in the text.
  EXPECT_EQ(body.values("//w:p[w:pPr/w:ind/@w:firstLineChars='0']"),
            (std::vector<std::string>{"He left.", "　　缩进的一行"}))
      << "only the lines the writer indented (a tab, ideographic spaces) keep their own indent";
}

TEST(DocxExport, TheDocumentLanguageFollowsTheText) {
  struct Case {
    ExportedDocument document;
    const char* language;
  };
  const std::vector<Case> cases = {
      {document_of("长夜", {"清晨出门，雾还没有散。"}), "zh-CN"},
      {document_of("The Night", {"The fog had not lifted."}), "en-US"},
  };
  for (const Case& c : cases) {
    std::string docx = write_docx(c.document);
    Part styles(entry_of(docx, "word/styles.xml"));
    EXPECT_EQ(styles.values("//w:rPrDefault//w:lang/@w:val"), std::vector<std::string>{c.language});
    // The East Asian language is the same in both cases; only w:val follows the text.
    EXPECT_EQ(styles.values("//w:rPrDefault//w:lang/@w:eastAsia"), std::vector<std::string>{"zh-CN"});
  }
}

}  // namespace
}  // namespace lectorin
