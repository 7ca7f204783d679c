#pragma once
// Turns a pasted text into chapters and paragraphs for an import.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lectorin {

struct SplitChapter {
  std::string title;
  std::vector<std::string> paragraphs;
};

// The chapter title when the line is a chapter heading: Chinese forms such
// as "第十二章 归途" (章, 回, 节 or 卷), "Chapter 3: The Road", or a Markdown
// "#" heading (its text without the marks).
std::optional<std::string> heading_title(std::string_view line);

// Cuts a chapter body into paragraphs of at most `target` characters: at
// blank lines when it can, else at line ends, else at sentence ends, and as
// a last resort between two characters, never inside one.
std::vector<std::string> cut_paragraphs(std::string_view body, size_t target = 1000);

// Text before the first heading becomes a chapter called `opening_title`;
// a text without headings becomes one chapter called `only_title`.
std::vector<SplitChapter> split_text(std::string_view text, const std::string& opening_title,
                                     const std::string& only_title, size_t target = 1000);

}  // namespace lectorin
