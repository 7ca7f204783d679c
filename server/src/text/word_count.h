#pragma once
#include <cstddef>
#include <string_view>

namespace lectorin {

// The count behind goals and statistics, fit for Chinese and English alike:
// each Chinese, Japanese or Korean character counts one; each run of Latin
// letters or digits counts one word, held together by inner apostrophes and
// hyphens (and by the separators inside a number, as in 1,000.5);
// punctuation, symbols, emoji and white space count nothing. The page counts
// the same way (packages/client/data/writing/countWords.ts); both are held to
// the table in testing/word-count/cases.json.
size_t word_count(std::string_view utf8);

}  // namespace lectorin
