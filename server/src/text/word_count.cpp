/*
 * Walks the text one code point at a time and counts words with a single flag that says whether a
 * word is open. A CJK character counts at once and closes the word, a letter or digit opens one if
 * none is open, and other characters close it unless they join what stands on both sides.
 */
#include "text/word_count.h"

#include <algorithm>
#include <cstdint>

#include "text/utf8.h"

namespace lectorin {
namespace {

struct Range {
  uint32_t first, last;
};

bool in_any(uint32_t c, std::initializer_list<Range> ranges) {
  return std::any_of(ranges.begin(), ranges.end(), [c](const Range& r) { return c >= r.first && c <= r.last; });
}

// Han, kana and Hangul: each counts on its own.
bool is_cjk(uint32_t c) {
  if (c == 0x30fb) return false;  // the katakana middle dot is punctuation
  // 0x30fb lies inside 0x3041 to 0x30ff, so its test has to come first.
  return in_any(c, {{0x1100, 0x11ff},
                    {0x2e80, 0x2fdf},
                    {0x3005, 0x3005},
                    {0x3007, 0x3007},
                    {0x3021, 0x3029},
                    {0x3041, 0x30ff},
                    {0x3131, 0x318f},
                    {0x31f0, 0x31ff},
                    {0x3400, 0x4dbf},
                    {0x4e00, 0x9fff},
                    {0xa960, 0xa97f},
                    {0xac00, 0xd7af},
                    {0xf900, 0xfaff},
                    {0xff66, 0xff9f},
                    {0x20000, 0x3ffff}});
}

bool is_digit(uint32_t c) { return (c >= '0' && c <= '9') || (c >= 0xff10 && c <= 0xff19); }

// Latin letters (with their accents) and digits, full width included.
bool is_word_letter(uint32_t c) {
  if (c == 0xd7 || c == 0xf7) return false;  // × and ÷
  return is_digit(c) || in_any(c, {{'A', 'Z'},
                                   {'a', 'z'},
                                   {0xc0, 0x24f},
                                   {0x250, 0x2af},
                                   {0x300, 0x36f},
                                   {0x1e00, 0x1eff},
                                   {0xff21, 0xff3a},
                                   {0xff41, 0xff5a}});
}

bool is_inner_joiner(uint32_t c) { return c == '\'' || c == 0x2019 || c == '-' || c == 0x2010 || c == 0x2011; }

// Whether `c`, after a letter or digit `before`, keeps the word going into `after`.
bool joins(uint32_t before, uint32_t c, uint32_t after) {
  if (is_inner_joiner(c)) return is_word_letter(after);
  // Digits are needed on both sides: 1,000 stays one word, a,b becomes two.
  if (c == '.' || c == ',') return is_digit(before) && is_digit(after);
  return false;
}

}  // namespace

size_t word_count(std::string_view utf8) {
  size_t count = 0;
  bool in_word = false;
  uint32_t before = 0;
  for (size_t at = 0; at < utf8.size();) {
    uint32_t c = utf8_code_point(utf8, at);
    // Clamped because a truncated last sequence would step past the end.
    size_t next = std::min(utf8.size(), at + utf8_sequence_length(static_cast<unsigned char>(utf8[at])));
    if (is_cjk(c)) {
      ++count;
      in_word = false;
    } else if (is_word_letter(c)) {
      if (!in_word) ++count;
      in_word = true;
    } else if (!in_word || next >= utf8.size() || !joins(before, c, utf8_code_point(utf8, next))) {
      // A joiner leaves the flag set, so the letter after it adds nothing: don't counts one. In
      // a--b the first hyphen is followed by no letter, so the word closes and the count is two.
      in_word = false;
    }
    before = c;
    at = next;
  }
  return count;
}

}  // namespace lectorin
