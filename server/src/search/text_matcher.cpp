#include "search/text_matcher.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <stdexcept>
#include <string_view>

namespace lectorin {
namespace {

void check(UErrorCode status, const char* what) {
  if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

const icu::Normalizer2& nfc() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* instance = icu::Normalizer2::getNFCInstance(status);
  check(status, "ICU NFC data");
  return *instance;
}

// Scripts written without spaces between words: next to their characters a
// Latin (Greek, Cyrillic…) word always has a boundary.
bool is_unspaced_script(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  UScriptCode script = uscript_getScript(c, &status);
  return script == USCRIPT_HAN || script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA ||
         script == USCRIPT_HANGUL || script == USCRIPT_BOPOMOFO;
}

// A character that continues a word: a letter, combining mark, digit or
// connector ("_") of a script that spaces its words.
bool is_word_character(UChar32 c) {
  constexpr uint32_t kWordCategories = U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK | U_GC_NL_MASK | U_GC_PC_MASK;
  if ((U_GET_GC_MASK(c) & kWordCategories) == 0) return false;
  return !is_unspaced_script(c);
}

bool is_mark(UChar32 c) { return (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0; }

UChar32 compared_character(UChar32 c, bool fold) { return fold ? u_foldCase(c, U_FOLD_CASE_DEFAULT) : c; }

// A key character a text can be compared with unit by unit: one BMP unit
// that, folded, only BMP characters fold to.
bool is_plain_key_character(UChar32 c, bool fold) {
  if (!U_IS_BMP(c) || U_IS_SURROGATE(c)) return false;
  if (!fold) return true;
  icu::UnicodeSet same_case(c, c);
  same_case.closeOver(USET_CASE_INSENSITIVE);
  return same_case.getRangeEnd(same_case.getRangeCount() - 1) <= 0xFFFF;
}

// Whether a character is the only one of its case class, so that a folded
// text unit equals it only when the unit is that character.
bool is_caseless(UChar32 c) {
  icu::UnicodeSet same_case(c, c);
  same_case.closeOver(USET_CASE_INSENSITIVE);
  return same_case.size() == 1;
}

// Where a match may begin or end in an NFC text: before a character that
// starts a normalization segment and is no combining mark, or at the end.
bool whole_character_at(const char16_t* units, int32_t at, int32_t length) {
  if (at >= length) return true;
  UChar32 c;
  U16_NEXT(units, at, length, c);
  return nfc().hasBoundaryBefore(c) && !is_mark(c);
}

// A text as it is compared: normalized to NFC and case folded, with, for
// every code unit, where in the original text the normalization segment it
// begins starts (-1 for units inside a segment, and for a combining mark),
// and one entry more for the end. Matches may only begin and end where such
// a segment does, so that a match maps back to whole characters of the
// original and never splits a letter from its marks.
struct ComparedText {
  std::u16string units;
  std::vector<int32_t> origin;

  void append(UChar32 c, int32_t segment_start) {
    if (U_IS_BMP(c)) {
      units.push_back(static_cast<char16_t>(c));
      origin.push_back(segment_start);
      return;
    }
    units.push_back(static_cast<char16_t>(U16_LEAD(c)));
    units.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    origin.push_back(segment_start);
    origin.push_back(-1);
  }
};

ComparedText compared_form(const icu::UnicodeString& text, bool fold) {
  const icu::Normalizer2& normalizer = nfc();
  UErrorCode status = U_ZERO_ERROR;
  // Most texts are NFC already: their characters are taken as they stand,
  // and only what follows the first unnormalized one is normalized.
  int32_t normalized_end = normalizer.spanQuickCheckYes(text, status);
  check(status, "ICU quick check");
  const char16_t* buffer = text.getBuffer();
  int32_t length = text.length();

  ComparedText out;
  out.units.reserve(static_cast<size_t>(length));
  out.origin.reserve(static_cast<size_t>(length) + 1);
  int32_t i = 0;
  while (i < normalized_end) {
    int32_t start = i;
    UChar32 c;
    U16_NEXT(buffer, i, length, c);
    out.append(compared_character(c, fold), normalizer.hasBoundaryBefore(c) && !is_mark(c) ? start : -1);
  }
  while (i < length) {
    int32_t start = i;
    UChar32 c;
    U16_NEXT(buffer, i, length, c);
    while (i < length) {
      int32_t next = i;
      U16_NEXT(buffer, next, length, c);
      if (normalizer.hasBoundaryBefore(c)) break;
      i = next;
    }
    icu::UnicodeString segment = normalizer.normalize(text.tempSubStringBetween(start, i), status);
    check(status, "ICU normalization");
    for (int32_t k = 0; k < segment.length(); k += U16_LENGTH(segment.char32At(k))) {
      UChar32 composed = segment.char32At(k);
      out.append(compared_character(composed, fold), k == 0 && !is_mark(composed) ? start : -1);
    }
  }
  out.origin.push_back(length);
  return out;
}

}  // namespace

TextMatcher::TextMatcher(const std::string& query, MatchOptions options) : options_(options) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString normalized = nfc().normalize(utf16_of(query), status);
  check(status, "ICU normalization");
  if (normalized.isEmpty()) return;
  bool fold = !options.case_sensitive;
  UChar32 first = normalized.char32At(0);
  UChar32 last = normalized.char32At(normalized.length() - 1);
  key_starts_at_boundary_ = nfc().hasBoundaryBefore(first) && !is_mark(first);
  key_starts_word_ = is_word_character(first);
  key_ends_word_ = is_word_character(last);
  key_plain_ = true;
  for (int32_t i = 0; i < normalized.length(); i += U16_LENGTH(normalized.char32At(i))) {
    UChar32 c = compared_character(normalized.char32At(i), fold);
    key_plain_ = key_plain_ && is_plain_key_character(c, fold);
    key_unit_caseless_.push_back(!fold || is_caseless(c));
    icu::UnicodeString one(c);
    key_.append(one.getBuffer(), static_cast<size_t>(one.length()));
  }
}

std::vector<TextMatch> TextMatcher::find_all(const icu::UnicodeString& text) const {
  std::vector<TextMatch> matches;
  if (key_.empty() || !key_starts_at_boundary_) return matches;
  if (plain_for(text)) return find_plain(text);
  ComparedText compared = compared_form(text, !options_.case_sensitive);
  std::u16string_view units(compared.units);
  const std::vector<int32_t>& origin = compared.origin;

  auto word_continues_before = [&](size_t at) {
    if (at == 0) return false;
    UChar32 c;
    U16_PREV(units.data(), 0, at, c);
    return is_word_character(c);
  };
  auto word_continues_after = [&](size_t at) {
    if (at >= units.size()) return false;
    UChar32 c;
    U16_NEXT(units.data(), at, units.size(), c);
    return is_word_character(c);
  };
  auto accepted = [&](size_t begin, size_t end) {
    if (origin[begin] < 0 || origin[end] < 0) return false;
    if (!options_.whole_word) return true;
    if (key_starts_word_ && word_continues_before(begin)) return false;
    return !(key_ends_word_ && word_continues_after(end));
  };

  size_t from = 0;
  for (size_t at = units.find(key_, from); at != std::u16string_view::npos; at = units.find(key_, from)) {
    size_t end = at + key_.size();
    if (!accepted(at, end)) {
      from = at + 1;
      continue;
    }
    matches.push_back({origin[at], origin[end] - origin[at]});
    from = end;
  }
  return matches;
}

// Most texts are NFC throughout: then a folded text unit equals a plain key's
// unit exactly where the compared form would, and offsets need no mapping.
// This spares a million-character work a normalized copy per search.
bool TextMatcher::plain_for(const icu::UnicodeString& text) const {
  if (!key_plain_) return false;
  UErrorCode status = U_ZERO_ERROR;
  int32_t normalized_end = nfc().spanQuickCheckYes(text, status);
  check(status, "ICU quick check");
  return normalized_end == text.length();
}

std::vector<TextMatch> TextMatcher::find_plain(const icu::UnicodeString& text) const {
  std::vector<TextMatch> matches;
  const char16_t* units = text.getBuffer();
  const int32_t length = text.length();
  const auto size = static_cast<int32_t>(key_.size());
  const bool fold = !options_.case_sensitive;
  auto unit_matches = [&](int32_t at, int32_t k) {
    char16_t unit = units[at];
    if (unit == key_[k]) return true;
    return !key_unit_caseless_[k] && u_foldCase(unit, U_FOLD_CASE_DEFAULT) == key_[k];
  };
  auto word_character = [&](UChar32 c) { return is_word_character(compared_character(c, fold)); };
  auto accepted = [&](int32_t begin, int32_t end) {
    if (!whole_character_at(units, begin, length) || !whole_character_at(units, end, length)) return false;
    if (!options_.whole_word) return true;
    UChar32 c;
    if (key_starts_word_ && begin > 0) {
      U16_PREV(units, 0, begin, c);
      if (word_character(c)) return false;
    }
    if (key_ends_word_ && end < length) {
      U16_NEXT(units, end, length, c);
      if (word_character(c)) return false;
    }
    return true;
  };

  int32_t at = 0;
  while (at + size <= length) {
    int32_t k = 0;
    while (k < size && unit_matches(at + k, k)) ++k;
    if (k < size || !accepted(at, at + size)) {
      ++at;
      continue;
    }
    matches.push_back({at, size});
    at += size;
  }
  return matches;
}

std::string text_before(const icu::UnicodeString& text, int32_t offset, int count) {
  int32_t start = offset;
  for (int n = 0; n < count && start > 0; ++n) {
    int32_t previous = text.moveIndex32(start, -1);
    char16_t c = text.charAt(previous);
    if (c == u'\n' || c == u'\r') break;
    start = previous;
  }
  return utf8_of(text.tempSubStringBetween(start, offset));
}

std::string text_after(const icu::UnicodeString& text, int32_t end, int count) {
  int32_t stop = end;
  for (int n = 0; n < count && stop < text.length(); ++n) {
    char16_t c = text.charAt(stop);
    if (c == u'\n' || c == u'\r') break;
    stop = text.moveIndex32(stop, 1);
  }
  return utf8_of(text.tempSubStringBetween(end, stop));
}

icu::UnicodeString utf16_of(const std::string& utf8) { return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8)); }

std::string utf8_of(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace lectorin
