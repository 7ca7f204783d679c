/*
 * Builds a Word file in memory: each part is written as an XML string, and write_docx packs the
 * parts into a zip archive. Functions that return a string make a whole part and leave its root
 * open for finish; helpers that take an XmlWriter add to a part in progress and must close exactly
 * what they start. Part names, relationship targets and style ids are plain strings repeated
 * across functions, and they have to agree because a reader follows them from one part to the
 * next. The language is decided once and reaches the parts through Layout.
 */
#include "export/docx_export.h"

#include "export/export_text.h"
#include "export/xml_writer.h"
#include "export/zip_archive.h"

namespace lectorin {
namespace {

constexpr const char* kMain = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kPackageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kOfficeRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// What differs between a Chinese and an English manuscript.
struct Layout {
  std::string language;  // w:lang of the text
  // First-line indent of body paragraphs, in twentieths of a point and in
  // hundredths of a character (Word reads the second, LibreOffice the first).
  const char* indent;
  const char* indent_characters;  // nullptr for none
  const char* page_width;         // twentieths of a point: A4 for Chinese, Letter for English
  const char* page_height;
};

// Anything other than exactly "en" gets the Chinese layout. The English indent of 720 is 36 pt, or
// half an inch; the Chinese 480 is 24 pt, which matches 200 hundredths of a character at the 12 pt
// default size.
Layout layout_for(const std::string& language) {
  if (language == "en") return {"en-US", "720", nullptr, "12240", "15840"};
  return {"zh-CN", "480", "200", "11906", "16838"};  // two characters of 12 pt
}

std::string content_types() {
  XmlWriter x(true);
  x.start("Types").attribute("xmlns", "http://schemas.openxmlformats.org/package/2006/content-types");
  x.start("Default").attribute("Extension", "rels");
  x.attribute("ContentType", "application/vnd.openxmlformats-package.relationships+xml").end();
  x.start("Default").attribute("Extension", "xml").attribute("ContentType", "application/xml").end();
  // Each name must match an entry write_docx adds, with a slash in front. Without its override a
  // part would count as plain application/xml under the extension default, and Word would not
  // recognize the main document. The .rels files are covered by their own default.
  const std::pair<const char*, const char*> parts[] = {
      {"/word/document.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"},
      {"/word/styles.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"},
      {"/word/settings.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"},
      {"/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml"},
      {"/docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml"},
  };
  for (const auto& [part, type] : parts) {
    x.start("Override").attribute("PartName", part).attribute("ContentType", type).end();
  }
  return x.finish();
}

std::string relationships(const std::vector<std::pair<std::string, std::string>>& targets) {
  XmlWriter x(true);
  x.start("Relationships").attribute("xmlns", kPackageRelationships);
  int id = 0;
  for (const auto& [type, target] : targets) {
    // Ids run rId1, rId2 and so on in list order. The parts written here do not cite them, so the
    // order of targets is free.
    x.start("Relationship").attribute("Id", "rId" + std::to_string(++id));
    x.attribute("Type", type).attribute("Target", target).end();
  }
  return x.finish();
}

std::string package_relationships() {
  return relationships({
      {std::string(kOfficeRelationships) + "/officeDocument", "word/document.xml"},
      {std::string(kPackageRelationships) + "/metadata/core-properties", "docProps/core.xml"},
      {std::string(kOfficeRelationships) + "/extended-properties", "docProps/app.xml"},
  });
}

// Targets are relative to the folder of the owning part, so "styles.xml" means word/styles.xml,
// while the package relationships start at the archive root.
std::string document_relationships() {
  return relationships({
      {std::string(kOfficeRelationships) + "/styles", "styles.xml"},
      {std::string(kOfficeRelationships) + "/settings", "settings.xml"},
  });
}

std::string core_properties(const ExportedDocument& document, const Layout& layout) {
  XmlWriter x(true);
  x.start("cp:coreProperties");
  x.attribute("xmlns:cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties");
  x.attribute("xmlns:dc", "http://purl.org/dc/elements/1.1/");
  x.attribute("xmlns:dcterms", "http://purl.org/dc/terms/");
  x.attribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  x.element("dc:title", document.title);
  if (!document.author.empty()) x.element("dc:creator", document.author);
  x.element("dc:language", layout.language);
  // The core properties format requires this xsi:type on both dates.
  x.start("dcterms:created").attribute("xsi:type", "dcterms:W3CDTF").text(whole_seconds(document.time_created)).end();
  x.start("dcterms:modified").attribute("xsi:type", "dcterms:W3CDTF").text(whole_seconds(document.time_updated)).end();
  return x.finish();
}

std::string app_properties() {
  XmlWriter x(true);
  x.start("Properties").attribute("xmlns", "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties");
  x.element("Application", "Lectorin");
  return x.finish();
}

std::string settings() {
  XmlWriter x(true);
  x.start("w:settings").attribute("xmlns:w", kMain);
  // Chinese punctuation takes half a character where it meets another, as in print.
  x.empty("w:characterSpacingControl", "w:val", "compressPunctuation");
  return x.finish();
}

void fonts(XmlWriter& x, const char* latin, const char* east_asian) {
  x.start("w:rFonts").attribute("w:ascii", latin).attribute("w:hAnsi", latin).attribute("w:cs", latin);
  x.attribute("w:eastAsia", east_asian).end();
}

// Sizes are in half-points, so "24" is 12 pt. w:szCs sets the same size for complex scripts, which
// w:sz does not cover.
void size(XmlWriter& x, const char* half_points) {
  x.empty("w:sz", "w:val", half_points);
  x.empty("w:szCs", "w:val", half_points);
}

// Both attributes are needed: Word prefers the character count, so zeroing w:firstLine alone would
// leave the 200 inherited from the Chinese Normal style in force.
void no_indent(XmlWriter& x) {
  x.start("w:ind").attribute("w:firstLine", "0").attribute("w:firstLineChars", "0").end();
}

// new_page controls two things: the page break before the heading and outline level 0, which lists
// it in Word's navigation. The title asks for neither.
void heading_style(XmlWriter& x, const char* id, const char* name, const char* half_points, bool new_page) {
  x.start("w:style").attribute("w:type", "paragraph").attribute("w:styleId", id);
  x.empty("w:name", "w:val", name);
  x.empty("w:basedOn", "w:val", "Normal");
  x.empty("w:next", "w:val", "Normal");
  x.empty("w:qFormat");
  // The schema fixes the order of the children of w:pPr, so a new property has to go in its proper
  // place, not simply at the end.
  x.start("w:pPr");
  x.empty("w:keepNext");
  if (new_page) x.empty("w:pageBreakBefore");
  x.start("w:spacing").attribute("w:before", "480").attribute("w:after", "360").end();
  no_indent(x);
  x.empty("w:jc", "w:val", "center");
  if (new_page) x.empty("w:outlineLvl", "w:val", "0");
  x.end();
  x.start("w:rPr");
  fonts(x, "Times New Roman", "SimHei");
  x.empty("w:b");
  size(x, half_points);
  x.end();
  x.end();
}

std::string styles(const Layout& layout) {
  XmlWriter x(true);
  x.start("w:styles").attribute("xmlns:w", kMain);
  x.start("w:docDefaults");
  x.start("w:rPrDefault").start("w:rPr");
  fonts(x, "Times New Roman", "SimSun");
  size(x, "24");
  x.start("w:lang").attribute("w:val", layout.language).attribute("w:eastAsia", "zh-CN").end();
  x.end().end();
  x.start("w:pPrDefault").start("w:pPr");
  // With the "auto" rule the line value counts 240ths of a line, so 360 is one and a half lines.
  x.start("w:spacing").attribute("w:after", "0").attribute("w:line", "360").attribute("w:lineRule", "auto").end();
  x.end().end();
  x.end();

  x.start("w:style").attribute("w:type", "paragraph").attribute("w:default", "1").attribute("w:styleId", "Normal");
  x.empty("w:name", "w:val", "Normal");
  x.empty("w:qFormat");
  x.start("w:pPr");
  x.start("w:ind").attribute("w:firstLine", layout.indent);
  // Left out for English, so that the measure in twentieths of a point applies.
  if (layout.indent_characters) x.attribute("w:firstLineChars", layout.indent_characters);
  x.end();
  x.empty("w:jc", "w:val", "both");
  x.end();
  x.end();

  heading_style(x, "Title", "Title", "44", false);
  // The id "Heading1" is what paragraphs cite; the name "heading 1" is how Word recognizes its
  // built-in style.
  heading_style(x, "Heading1", "heading 1", "32", true);

  x.start("w:style").attribute("w:type", "paragraph").attribute("w:styleId", "Author");
  x.empty("w:name", "w:val", "Author");
  x.empty("w:basedOn", "w:val", "Normal");
  x.empty("w:next", "w:val", "Normal");
  x.start("w:pPr");
  no_indent(x);
  x.empty("w:jc", "w:val", "center");
  x.end();
  x.end();
  return x.finish();
}

// One run of a line; tabs become Word's tab marks, and nothing is written
// for an empty piece.
void run(XmlWriter& x, std::string_view line) {
  if (line.empty()) return;
  x.start("w:r");
  if (has_chinese(line)) {
    // Quotes, dashes and ellipses in Chinese text take the Chinese font.
    x.start("w:rPr").empty("w:rFonts", "w:hint", "eastAsia").end();
  }
  size_t start = 0;
  // For "a\tb" this writes the text a, a tab mark and the text b. After a trailing tab, start
  // equals the length, which substr still accepts; the piece is empty and the loop ends.
  while (start <= line.size()) {
    size_t tab = line.find('\t', start);
    std::string_view piece = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
    // Without xml:space="preserve" Word drops spaces at either end of the piece.
    if (!piece.empty()) x.start("w:t").attribute("xml:space", "preserve").text(piece).end();
    if (tab == std::string_view::npos) break;
    x.empty("w:tab");
    start = tab + 1;
  }
  x.end();
}

// The style is an id defined in styles(), not a display name; nullptr leaves the paragraph in
// Normal.
void paragraph(XmlWriter& x, const char* style, std::string_view text) {
  x.start("w:p");
  if (style) x.start("w:pPr").empty("w:pStyle", "w:val", style).end();
  run(x, text);
  x.end();
}

// An empty line still gives a w:p, only without a run, so it stays visible as a blank paragraph.
void body_text(XmlWriter& x, const std::string& text) {
  for (std::string_view line : text_lines(text)) {
    x.start("w:p");
    // The writer's own indent replaces the style's.
    if (starts_indented(line)) {
      // Must come before the run, since w:pPr has to be the first child of w:p.
      x.start("w:pPr");
      no_indent(x);
      x.end();
    }
    run(x, line);
    x.end();
  }
}

std::string main_document(const ExportedDocument& document, const Layout& layout) {
  XmlWriter x(true);
  x.start("w:document").attribute("xmlns:w", kMain);
  x.start("w:body");
  paragraph(x, "Title", document.title);
  if (!document.author.empty()) paragraph(x, "Author", document.author);
  // Pointers let one loop serve both lists without copying them.
  for (const auto* sections : {&document.chapters, &document.attachments}) {
    for (const ExportedSection& section : *sections) {
      paragraph(x, "Heading1", section.title);
      for (const std::string& text : section.texts) body_text(x, text);
    }
  }
  // The section properties must be the last child of w:body. Margins of 1440 are one inch, which
  // leaves 11906 - 2 × 1440 = 9026 twentieths of text width on A4.
  x.start("w:sectPr");
  x.start("w:pgSz").attribute("w:w", layout.page_width).attribute("w:h", layout.page_height).end();
  x.start("w:pgMar").attribute("w:top", "1440").attribute("w:right", "1440").attribute("w:bottom", "1440");
  x.attribute("w:left", "1440").attribute("w:header", "720").attribute("w:footer", "720").attribute("w:gutter", "0");
  x.end();
  x.end();
  return x.finish();
}

}  // namespace

std::string write_docx(const ExportedDocument& unsafe) {
  // Every part below is built from this copy. One that read the parameter instead would skip the
  // conversion.
  ExportedDocument document = xml_safe_document(unsafe);
  Layout layout = layout_for(document_language(document));
  // The archive takes its time from the document, not from the clock.
  ZipArchive zip(epoch_seconds(document.time_updated));
  zip.add("[Content_Types].xml", content_types());
  zip.add("_rels/.rels", package_relationships());
  zip.add("word/_rels/document.xml.rels", document_relationships());
  zip.add("word/document.xml", main_document(document, layout));
  zip.add("word/styles.xml", styles(layout));
  zip.add("word/settings.xml", settings());
  zip.add("docProps/core.xml", core_properties(document, layout));
  zip.add("docProps/app.xml", app_properties());
  return zip.finish();
}

}  // namespace lectorin
