#pragma once
// The pieces of a text every export format works with: its lines, which
// parts are Chinese, the document's language, and text fit for XML.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "export/exported_document.h"

namespace lectorin {

// The lines of a text, split at LF, CRLF or CR; lines of only white space
// are left out (they separate paragraphs, which every format shows anyway).
std::vector<std::string_view> text_lines(std::string_view text);

// Whether a line begins with white space the writer typed (spaces, tabs, the
// ideographic space "　"): such a line keeps its own indent.
bool starts_indented(std::string_view line);

// Chinese characters and the punctuation and full-width forms that go with them.
bool is_chinese(uint32_t code_point);
bool has_chinese(std::string_view text);

// A stretch of a line that is Chinese or not. Spaces, digits and marks that
// belong to neither go with the stretch before them.
struct ScriptRun {
  std::string_view text;
  bool chinese;
};
std::vector<ScriptRun> script_runs(std::string_view line);

// "zh-CN" when Chinese characters carry the text (titles included), else "en".
std::string document_language(const ExportedDocument& document);

// The text without what XML 1.0 cannot hold (control characters other than
// tab and line ends, U+FFFE, U+FFFF, broken UTF-8 sequences).
std::string xml_safe(std::string_view text);
// The document with xml_safe applied to every text, so that what is left of
// a line decides whether it is empty; a title left empty becomes the
// document's untitled name.
ExportedDocument xml_safe_document(const ExportedDocument& document);

// The document as text: the title line, then each chapter and attachment as
// a heading line and its paragraphs as written (line ends as LF), a blank
// line between them.
// The marks and the gap before a heading are the format's.
struct TextLayout {
  std::string_view title_mark;
  std::string_view heading_mark;
  std::string_view before_heading;
};
std::string lay_out_as_text(const ExportedDocument& document, const TextLayout& layout);

// "2026-12-15T10:32:13Z" from a stored "2026-12-15T10:32:13.123Z": the form
// EPUB and the Word document properties ask for.
std::string whole_seconds(const std::string& iso_time);
// The same time as seconds since the epoch; 0 when it cannot be read.
std::time_t epoch_seconds(const std::string& iso_time);

}  // namespace lectorin
