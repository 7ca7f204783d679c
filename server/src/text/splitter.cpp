/*
 * Turns raw UTF-8 text into titled chapters, each a list of paragraphs. split_text evens out the
 * line ends, cuts the text into sections at the lines heading_title accepts, and gives each
 * section's body to cut_paragraphs. That gets small pieces from pieces_of and joins neighbours
 * greedily while they fit the target. Lines and pieces are views into the text being cut, so it
 * must stay alive and unchanged until the results are copied into strings. Offsets are in bytes,
 * while sizes held against the target come from utf8_count.
 */
#include "text/splitter.h"

#include <algorithm>
#include <array>

#include "text/utf8.h"

namespace lectorin {
namespace {

bool is_space(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000 || cp == 0xa0 || cp == '\r'; }

std::string_view trim(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    size_t length = utf8_sequence_length(static_cast<unsigned char>(text[begin]));
    if (!is_space(utf8_code_point(text, begin))) break;
    begin += length;
  }
  size_t end = text.size();
  while (end > begin) {
    // Backs up over continuation bytes (10xxxxxx) to the lead byte, because U+3000 and U+00A0 take
    // several bytes and cannot be recognised from their last one.
    size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xc0) == 0x80) --start;
    if (!is_space(utf8_code_point(text, start))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool is_chinese_numeral(uint32_t cp) {
  static constexpr std::u32string_view kNumerals = U"〇零一二三四五六七八九十百千万两壹贰叁肆伍陆柒捌玖拾佰仟";
  return (cp >= '0' && cp <= '9') || (cp >= 0xff10 && cp <= 0xff19) ||
         kNumerals.find(static_cast<char32_t>(cp)) != std::u32string_view::npos;
}

bool ends_like_sentence(std::string_view line) {
  static constexpr std::array<std::string_view, 4> kEnds = {"。", "！", "？", "，"};
  for (std::string_view end : kEnds) {
    if (line.size() >= end.size() && line.substr(line.size() - end.size()) == end) return true;
  }
  return false;
}

// Wants 第, at least one numeral, then a unit; whatever follows is kept in the title, so 第十二章 and
// 第3回 风雪 both pass. The length cap and the closing punctuation keep out prose that opens the same
// way, such as 第一章写完了。
std::optional<std::string> chinese_heading(std::string_view line) {
  if (!starts_with(line, "第") || utf8_count(line) > 30 || ends_like_sentence(line)) return std::nullopt;
  size_t at = std::string_view("第").size();
  size_t numerals = 0;
  while (at < line.size() && is_chinese_numeral(utf8_code_point(line, at))) {
    at += utf8_sequence_length(static_cast<unsigned char>(line[at]));
    ++numerals;
  }
  if (numerals == 0) return std::nullopt;
  for (std::string_view unit : {"章", "回", "节", "卷"}) {
    if (starts_with(line.substr(at), unit)) return std::string(line);
  }
  return std::nullopt;
}

bool is_roman_or_digits(std::string_view word) {
  // all_of is true for an empty range, so an empty word would otherwise pass as a number.
  if (word.empty()) return false;
  bool digits = std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
  bool roman = std::all_of(word.begin(), word.end(),
                           [](char c) { return std::string_view("IVXLCDMivxlcdm").find(c) != std::string_view::npos; });
  return digits || roman;
}

std::optional<std::string> english_heading(std::string_view line) {
  // Counted in bytes: nine is "chapter " plus at least one more.
  if (line.size() < 9 || line.size() > 100) return std::nullopt;
  std::string lower(line.substr(0, 8));
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower != "chapter ") return std::nullopt;
  std::string_view rest = line.substr(8);
  // "Chapter IV: Snow" leaves "IV: Snow", cut at the colon to "IV", which passes; "Chapter one"
  // fails. With no separator, end is npos and the whole rest is tested.
  size_t end = rest.find_first_of(" .:-\t");
  if (!is_roman_or_digits(rest.substr(0, end))) return std::nullopt;
  return std::string(line);
}

std::optional<std::string> markdown_heading(std::string_view line) {
  size_t marks = 0;
  while (marks < line.size() && line[marks] == '#') ++marks;
  if (marks == 0 || marks > 6 || marks >= line.size() || (line[marks] != ' ' && line[marks] != '\t'))
    return std::nullopt;
  // Closing marks go too: "## Snow ##" becomes "Snow ##", then "Snow ", and the second trim gives
  // "Snow".
  std::string_view title = trim(line.substr(marks));
  while (!title.empty() && title.back() == '#') title.remove_suffix(1);
  title = trim(title);
  if (title.empty()) return std::nullopt;
  return std::string(title);
}

// A piece of text and what joins it to the piece before it.
struct Piece {
  std::string_view text;
  // Used only when the piece is added to a paragraph already begun; dropped when the piece starts
  // one.
  std::string_view joiner;
};

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // The <= yields a last line even when it is empty: "a\n" gives "a" and "", and empty text gives
  // one empty line.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool is_sentence_end(uint32_t cp) {
  static constexpr std::u32string_view kEnds = U"。！？!?；;…";
  return kEnds.find(static_cast<char32_t>(cp)) != std::u32string_view::npos;
}

bool is_closing_mark(uint32_t cp) {
  static constexpr std::u32string_view kClosing = U"”’」』）)\"'";
  return kClosing.find(static_cast<char32_t>(cp)) != std::u32string_view::npos;
}

// Cuts after each sentence end (with the closing quotes that follow it), and
// hard-cuts any sentence still longer than the target at a character boundary.
void add_sentences(std::string_view line, size_t target, std::vector<Piece>& out) {
  size_t start = 0;
  size_t count = 0;
  size_t at = 0;
  auto cut = [&](size_t end) {
    // Skips empty cuts, so the final call adds nothing when the line already ended in a cut.
    if (end > start) out.push_back({line.substr(start, end - start), ""});
    start = end;
    count = 0;
  };
  while (at < line.size()) {
    uint32_t cp = utf8_code_point(line, at);
    at += utf8_sequence_length(static_cast<unsigned char>(line[at]));
    ++count;
    // `at` is already past the period here. One followed by neither a space nor the line's end, as
    // in 3.14, does not cut.
    bool period = cp == '.' && (at >= line.size() || line[at] == ' ');
    if (is_sentence_end(cp) || period) {
      // Closing marks are taken without counting them, so a piece can run slightly over the
      // target.
      while (at < line.size() && is_closing_mark(utf8_code_point(line, at))) {
        at += utf8_sequence_length(static_cast<unsigned char>(line[at]));
      }
      cut(at);
    } else if (count >= target) {
      cut(at);
    }
  }
  cut(line.size());
}

std::vector<Piece> pieces_of(std::string_view body, size_t target) {
  std::vector<Piece> pieces;
  std::vector<std::string_view> block_lines;
  auto flush_block = [&] {
    if (block_lines.empty()) return;
    // The lines are neighbouring views of one body, so the span from the first line's start to the
    // last line's end is the block with its newlines intact.
    std::string_view block(
        block_lines.front().data(),
        static_cast<size_t>(block_lines.back().data() + block_lines.back().size() - block_lines.front().data()));
    block_lines.clear();
    if (utf8_count(block) <= target) {
      pieces.push_back({block, "\n\n"});
      return;
    }
    std::string_view joiner = "\n\n";
    for (std::string_view line : split_lines(block)) {
      if (utf8_count(line) <= target) {
        pieces.push_back({line, joiner});
      } else {
        size_t first = pieces.size();
        add_sentences(line, target, pieces);
        // add_sentences leaves joiners empty, so sentences of one line rejoin seamlessly; only the
        // line's first piece carries the break before it.
        if (first < pieces.size()) pieces[first].joiner = joiner;
      }
      joiner = "\n";
    }
  };
  for (std::string_view line : split_lines(body)) {
    if (trim(line).empty()) {
      flush_block();
    } else {
      block_lines.push_back(line);
    }
  }
  flush_block();
  return pieces;
}

}  // namespace

std::optional<std::string> heading_title(std::string_view raw) {
  std::string_view line = trim(raw);
  if (line.empty()) return std::nullopt;
  // A Markdown title loses its marks, while the other two forms return the whole trimmed line.
  if (auto title = markdown_heading(line)) return title;
  if (auto title = chinese_heading(line)) return title;
  return english_heading(line);
}

std::vector<std::string> cut_paragraphs(std::string_view body, size_t target) {
  std::vector<std::string> paragraphs;
  std::string current;
  size_t current_count = 0;
  for (const Piece& piece : pieces_of(body, target)) {
    size_t count = utf8_count(piece.text);
    // The joiner counts too. With target 10 and blocks of 4, 3 and 5, the first two join as
    // 4+2+3=9; adding the third would make 9+2+5=16, so it starts a new paragraph.
    size_t joined = current_count + utf8_count(piece.joiner) + count;
    if (!current.empty() && joined <= target) {
      current.append(piece.joiner).append(piece.text);
      current_count = joined;
      continue;
    }
    if (!current.empty()) paragraphs.push_back(std::string(trim(current)));
    current.assign(piece.text);
    current_count = count;
  }
  if (!trim(current).empty()) paragraphs.push_back(std::string(trim(current)));
  // A sentence cut can leave a piece of nothing but spaces, which trims to an empty string when
  // pushed above.
  paragraphs.erase(std::remove_if(paragraphs.begin(), paragraphs.end(), [](const std::string& p) { return p.empty(); }),
                   paragraphs.end());
  return paragraphs;
}

std::vector<SplitChapter> split_text(std::string_view raw, const std::string& opening_title,
                                     const std::string& only_title, size_t target) {
  std::string text;
  text.reserve(raw.size());
  // CRLF and a lone CR both become one newline. Offsets from here on refer to `text`, not `raw`.
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r') {
      text += '\n';
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else {
      text += raw[i];
    }
  }
  struct Section {
    std::optional<std::string> title;
    size_t begin;
    size_t end;
  };
  // The untitled first section holds whatever comes before the first heading.
  std::vector<Section> sections{{std::nullopt, 0, 0}};
  size_t start = 0;
  for (std::string_view line : split_lines(text)) {
    size_t line_start = static_cast<size_t>(line.data() - text.data());
    if (auto title = heading_title(line)) {
      sections.back().end = line_start;
      // The body begins after the heading's newline. For a heading on an unterminated last line
      // that is one past the end of the text, hence the clamp before substr below.
      sections.push_back({title, line_start + line.size() + 1, 0});
    }
    start = line_start + line.size() + 1;
  }
  sections.back().end = std::min(start, text.size());
  std::vector<SplitChapter> chapters;
  bool has_headings = sections.size() > 1;
  for (const Section& section : sections) {
    std::string_view body = std::string_view(text).substr(
        std::min(section.begin, text.size()), section.end > section.begin ? section.end - section.begin : 0);
    std::vector<std::string> paragraphs = cut_paragraphs(body, target);
    // An untitled opening with no text is dropped, but a heading with no body still makes a
    // chapter. Empty input therefore gives no chapters.
    if (!section.title && paragraphs.empty()) continue;
    std::string title = section.title ? *section.title : (has_headings ? opening_title : only_title);
    chapters.push_back({title, std::move(paragraphs)});
  }
  return chapters;
}

}  // namespace lectorin
