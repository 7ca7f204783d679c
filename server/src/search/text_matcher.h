#pragma once
// Finding a query in a text the way a writer expects: canonically equivalent
// spellings (NFC and NFD) alike, case folded unless asked otherwise, and
// whole words for alphabetic scripts. Offsets are UTF-16 code units, as the
// page counts them.
#include <unicode/unistr.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lectorin {

struct MatchOptions {
  bool case_sensitive = false;
  bool whole_word = false;
};

// One occurrence in a text: where it starts and how long it is, in UTF-16
// code units of that text as stored.
struct TextMatch {
  int32_t offset = 0;
  int32_t length = 0;
};

class TextMatcher {
 public:
  TextMatcher(const std::string& query, MatchOptions options);

  // Every occurrence, left to right, none overlapping the one before. A
  // match begins and ends between whole characters with their combining
  // marks; with `whole_word`, a query that begins (ends) with a letter or
  // digit of an alphabetic script needs a character before (after) it that
  // is none, and a Chinese, Japanese or Korean character counts as none.
  std::vector<TextMatch> find_all(const icu::UnicodeString& text) const;

 private:
  // Whether `text` can be searched as it stands: it is NFC throughout and no
  // character other than the key's own folds to one of the key's.
  bool plain_for(const icu::UnicodeString& text) const;
  std::vector<TextMatch> find_plain(const icu::UnicodeString& text) const;

  std::u16string key_;                   // the query as compared
  bool key_plain_ = false;               // every key character is its case class's only one in the BMP
  std::vector<bool> key_unit_caseless_;  // no other character folds to this key unit
  MatchOptions options_;
  bool key_starts_word_ = false;
  bool key_ends_word_ = false;
  bool key_starts_at_boundary_ = false;
};

// Up to `count` characters of the text's line before `offset`, or after
// `end`: the context a result is shown with.
std::string text_before(const icu::UnicodeString& text, int32_t offset, int count);
std::string text_after(const icu::UnicodeString& text, int32_t end, int count);

icu::UnicodeString utf16_of(const std::string& utf8);
std::string utf8_of(const icu::UnicodeString& text);

}  // namespace lectorin
