/*
 * Supplies the text handling the export writers share: splitting lines, telling Chinese from Latin
 * script, choosing the language, filtering for XML, laying out plain text and converting times.
 * Most functions walk the text one UTF-8 sequence at a time and classify code points. That walk
 * does not check the bytes; only xml_safe does, so a writer that needs well-formed text calls
 * xml_safe_document before the others.
 */
#include "export/export_text.h"

#include <cstdio>

#include "text/utf8.h"

namespace lectorin {
namespace {

// True for an empty line too, which is how text_lines drops the gaps between paragraphs.
bool is_blank(std::string_view line) {
  for (size_t at = 0; at < line.size(); at += utf8_sequence_length(static_cast<unsigned char>(line[at]))) {
    uint32_t cp = utf8_code_point(line, at);
    if (cp != ' ' && cp != '\t' && cp != 0x3000 && cp != 0xa0) return false;
  }
  return true;
}

// Characters only, without punctuation: narrower than is_chinese, so that document_language does
// not count full-width marks as characters.
bool is_han(uint32_t cp) {
  return (cp >= 0x3400 && cp <= 0x4dbf) || (cp >= 0x4e00 && cp <= 0x9fff) || (cp >= 0xf900 && cp <= 0xfaff) ||
         (cp >= 0x20000 && cp <= 0x3134f);
}

// The accented range encloses the signs × (0xd7) and ÷ (0xf7), which are not letters.
bool is_latin_letter(uint32_t cp) {
  return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') ||
         (cp >= 0xc0 && cp <= 0x24f && cp != 0xd7 && cp != 0xf7);
}

// The length of the well-formed UTF-8 sequence at `at`, or 0 for a broken one.
size_t valid_sequence(std::string_view text, size_t at) {
  auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  // Bytes 0x80 to 0xbf only continue a sequence, 0xc0 and 0xc1 could only begin an overlong one,
  // and anything above 0xf4 would pass U+10FFFF.
  if (lead < 0xc2 || lead > 0xf4) return 0;
  size_t length = utf8_sequence_length(lead);
  // A sequence cut off by the end of the text; the check must precede the loop, which would
  // otherwise read past it.
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80) return 0;
  }
  uint32_t cp = utf8_code_point(text, at);
  // Two-byte overlongs were already refused by their lead byte. E0 80 AF, for example, decodes to
  // 0x2f, below 0x800, and is refused here.
  bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  if (overlong || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff) return 0;
  return length;
}

bool allowed_in_xml(uint32_t cp) {
  if (cp < 0x20) return cp == '\t' || cp == '\n' || cp == '\r';
  return cp != 0xfffe && cp != 0xffff;
}

// Line ends as LF, whatever the text was written with: a lone CR is a line
// end to few readers.
void append_with_lf(std::string& out, std::string_view text) {
  // A CR before an LF is dropped and the LF copied on the next round, so "a\r\nb\rc" becomes
  // "a\nb\nc".
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
      out += '\n';
    }
  }
}

}  // namespace

// The results are views into `text`, which must outlive them.
std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // With <= a text ending in a line end gets one last pass over an empty line, which is dropped as
  // blank.
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!is_blank(line)) lines.push_back(line);
    start = end + 1;
    // Steps over the LF of a CRLF: in "a\r\nb" the CR is at 1, so start moves from 2 to 3. The
    // bounds test comes first because `end` may be the size of the text.
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++start;
  }
  return lines;
}

bool starts_indented(std::string_view line) {
  if (line.empty()) return false;
  uint32_t first = utf8_code_point(line, 0);
  return first == ' ' || first == '\t' || first == 0x3000 || first == 0xa0;
}

// Adds radicals, CJK punctuation, bopomofo and full-width forms to the characters. Curly quotes
// lie outside these ranges and are neutral to script_runs.
bool is_chinese(uint32_t cp) {
  return is_han(cp) || (cp >= 0x2e80 && cp <= 0x2fdf) || (cp >= 0x3000 && cp <= 0x303f) ||
         (cp >= 0x3100 && cp <= 0x312f) || (cp >= 0xfe30 && cp <= 0xfe4f) || (cp >= 0xff00 && cp <= 0xffef);
}

bool has_chinese(std::string_view text) {
  for (size_t at = 0; at < text.size(); at += utf8_sequence_length(static_cast<unsigned char>(text[at]))) {
    if (is_chinese(utf8_code_point(text, at))) return true;
  }
  return false;
}

// The runs joined give back the line, and neighbours alternate in script. "“走吧。” Go" yields "“走吧。”
// " as Chinese and "Go" as not. A line with neither script is one run that is not Chinese; an
// empty line yields none.
std::vector<ScriptRun> script_runs(std::string_view line) {
  std::vector<ScriptRun> runs;
  size_t start = 0;
  bool chinese = false;
  bool decided = false;  // whether the current run met a character of either script yet
  for (size_t at = 0; at < line.size(); at += utf8_sequence_length(static_cast<unsigned char>(line[at]))) {
    uint32_t cp = utf8_code_point(line, at);
    bool is_cjk = is_chinese(cp);
    if (!is_cjk && !is_latin_letter(cp)) continue;  // neutral: stays with the run it is in
    // The first character of either script sets the kind without cutting, so neutral marks before
    // it join its run.
    if (!decided) {
      chinese = is_cjk;
      decided = true;
      continue;
    }
    if (is_cjk == chinese) continue;
    runs.push_back({line.substr(start, at - start), chinese});
    start = at;
    chinese = is_cjk;
  }
  if (start < line.size()) runs.push_back({line.substr(start), chinese});
  return runs;
}

// Ten characters against 40 letters still give "zh-CN" (10 * 4 >= 40), against 41 "en". Without
// the han > 0 test a text with neither would count as Chinese. The author's name is not counted.
std::string document_language(const ExportedDocument& document) {
  size_t han = 0;
  size_t latin = 0;
  auto count = [&](std::string_view text) {
    for (size_t at = 0; at < text.size(); at += utf8_sequence_length(static_cast<unsigned char>(text[at]))) {
      uint32_t cp = utf8_code_point(text, at);
      if (is_han(cp)) ++han;
      if (is_latin_letter(cp)) ++latin;
    }
  };
  count(document.title);
  for (const auto* sections : {&document.chapters, &document.attachments}) {
    for (const ExportedSection& section : *sections) {
      count(section.title);
      for (const std::string& text : section.texts) count(text);
    }
  }
  // A Chinese word is one or two characters, an English one about five
  // letters: Chinese carries the text when its characters are at least a
  // quarter of the letters.
  return han > 0 && han * 4 >= latin ? "zh-CN" : "en";
}

std::string xml_safe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    // Must run before the code point is read below: only a sequence that passed can be decoded and
    // copied whole.
    size_t length = valid_sequence(text, at);
    if (length == 0) {
      // Only one byte is skipped, so an intact character right after a broken lead byte is kept.
      ++at;
      continue;
    }
    if (allowed_in_xml(utf8_code_point(text, at))) out.append(text.substr(at, length));
    at += length;
  }
  return out;
}

std::string lay_out_as_text(const ExportedDocument& document, const TextLayout& layout) {
  std::string out;
  out.append(layout.title_mark).append(document.title).append("\n");
  for (const auto* sections : {&document.chapters, &document.attachments}) {
    for (const ExportedSection& section : *sections) {
      out.append(layout.before_heading).append(layout.heading_mark).append(section.title).append("\n");
      for (const std::string& text : section.texts) {
        // A paragraph without text adds no empty block.
        if (text.empty()) continue;
        // Together with the line end already written, this makes the blank line before each
        // paragraph.
        out.append("\n");
        append_with_lf(out, text);
        out.append("\n");
      }
    }
  }
  return out;
}

ExportedDocument xml_safe_document(const ExportedDocument& document) {
  // The copy also carries over the id, the times and the untitled name, which are not filtered
  // here.
  ExportedDocument safe = document;
  safe.title = xml_safe(document.title);
  // A book needs a title to show, also when nothing of it could be kept.
  if (safe.title.empty()) safe.title = document.untitled_section;
  safe.author = xml_safe(document.author);
  for (auto* sections : {&safe.chapters, &safe.attachments}) {
    for (ExportedSection& section : *sections) {
      // A section title may end up empty; unlike the document's title it gets no substitute here,
      // and the EPUB writer's pages_of supplies one.
      section.title = xml_safe(section.title);
      for (std::string& text : section.texts) text = xml_safe(text);
    }
  }
  return safe;
}

std::string whole_seconds(const std::string& iso_time) {
  // 19 is the length of "2026-03-05T10:32:13"; anything shorter is returned unchanged.
  if (iso_time.size() < 19) return iso_time;
  return iso_time.substr(0, 19) + "Z";
}

std::time_t epoch_seconds(const std::string& iso_time) {
  std::tm utc{};
  // Reading stops after the seconds, so a fraction and the "Z" are ignored. Fewer than six numbers
  // means the time is unreadable.
  if (std::sscanf(iso_time.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &utc.tm_year, &utc.tm_mon, &utc.tm_mday, &utc.tm_hour,
                  &utc.tm_min, &utc.tm_sec) != 6) {
    return 0;
  }
  // std::tm counts years from 1900 and months from 0: March 2026 becomes 126 and 2.
  utc.tm_year -= 1900;
  utc.tm_mon -= 1;
  // timegm takes the fields as UTC, where mktime would shift them by the machine's time zone.
  return timegm(&utc);
}

}  // namespace lectorin
