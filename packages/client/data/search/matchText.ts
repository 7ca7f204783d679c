// Finding a query in a text as the server does (`documents.search`): NFC and
// NFD spellings alike, case folded unless asked otherwise, whole words for
// alphabetic scripts only. The find bar and the unsaved text of the open
// target use it; offsets are UTF-16 code units, as the editor counts.

export interface MatchOptions {
  caseSensitive?: boolean;
  wholeWord?: boolean;
}

export interface TextMatch {
  offset: number;
  length: number;
}

const MARK = /\p{M}/u;
const WORD = /[\p{L}\p{M}\p{Nd}\p{Nl}\p{Pc}]/u;
// Scripts written without spaces: next to them a Latin word has a boundary.
const UNSPACED =
  /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Hangul}\p{Script=Bopomofo}]/u;

function isWordCharacter(character: string): boolean {
  return WORD.test(character) && !UNSPACED.test(character);
}

function codePoints(text: string): number {
  let count = 0;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit < 0xdc00 || unit > 0xdfff) count++;
  }
  return count;
}

// Simple case folding from what the language offers: through the upper case
// where that is one character, so that ς, ſ and ϐ fold with Σ, S and Β.
function foldCharacter(character: string): string {
  const upper = character.toUpperCase();
  if (codePoints(upper) === 1) {
    const folded = upper.toLowerCase();
    if (codePoints(folded) === 1) return folded;
  }
  const lower = character.toLowerCase();
  return codePoints(lower) === 1 ? lower : character;
}

// A text as it is compared, with, for each code unit, where in the original
// the normalization segment it begins starts (-1 inside a segment and for a
// combining mark), and one entry more for the end. Matches begin and end only
// where such a segment does.
interface ComparedText {
  units: string;
  origin: number[];
}

class ComparedBuilder {
  private readonly parts: string[] = [];
  readonly origin: number[] = [];
  private readonly folded = new Map<string, string>();

  constructor(private readonly fold: boolean) {}

  add(character: string, segmentStart: number): void {
    let compared = character;
    if (this.fold) {
      compared = this.folded.get(character) ?? foldCharacter(character);
      this.folded.set(character, compared);
    }
    this.parts.push(compared);
    this.origin.push(MARK.test(character) ? -1 : segmentStart);
    for (let i = 1; i < compared.length; i++) this.origin.push(-1);
  }

  finish(end: number): ComparedText {
    this.origin.push(end);
    return { units: this.parts.join(""), origin: this.origin };
  }
}

// The normalization segments of a text not in NFC: a character with the
// marks and the characters that compose with it.
function segments(text: string): { start: number; text: string }[] {
  const out: { start: number; text: string }[] = [];
  let offset = 0;
  for (const character of text) {
    const last = out[out.length - 1];
    const joins =
      last !== undefined &&
      (MARK.test(character) ||
        (last.text + character).normalize("NFC") !== last.text.normalize("NFC") + character.normalize("NFC"));
    if (joins) last.text += character;
    else out.push({ start: offset, text: character });
    offset += character.length;
  }
  return out;
}

function comparedForm(text: string, fold: boolean): ComparedText {
  const builder = new ComparedBuilder(fold);
  if (text.normalize("NFC") === text) {
    let offset = 0;
    for (const character of text) {
      builder.add(character, offset);
      offset += character.length;
    }
    return builder.finish(text.length);
  }
  for (const segment of segments(text)) {
    let first = true;
    for (const character of segment.text.normalize("NFC")) {
      builder.add(character, first ? segment.start : -1);
      first = false;
    }
  }
  return builder.finish(text.length);
}

function characterBefore(units: string, at: number): string {
  const low = units.charCodeAt(at - 1);
  const pair = low >= 0xdc00 && low <= 0xdfff && at >= 2;
  return units.slice(pair ? at - 2 : at - 1, at);
}

function characterAt(units: string, at: number): string {
  return String.fromCodePoint(units.codePointAt(at) ?? 0);
}

// Every occurrence of `query` in `text`, left to right, none overlapping the
// one before.
export function findMatches(text: string, query: string, options: MatchOptions = {}): TextMatch[] {
  const fold = !options.caseSensitive;
  const normalized = query.normalize("NFC");
  if (!normalized) return [];
  const characters = [...normalized];
  const first = characters[0];
  const last = characters[characters.length - 1];
  if (MARK.test(first)) return [];
  const key = fold ? characters.map(foldCharacter).join("") : normalized;
  const startsWord = options.wholeWord === true && isWordCharacter(first);
  const endsWord = options.wholeWord === true && isWordCharacter(last);

  const { units, origin } = comparedForm(text, fold);
  const accepted = (begin: number, end: number): boolean => {
    if (origin[begin] < 0 || origin[end] < 0) return false;
    if (startsWord && begin > 0 && isWordCharacter(characterBefore(units, begin))) return false;
    return !(endsWord && end < units.length && isWordCharacter(characterAt(units, end)));
  };

  const matches: TextMatch[] = [];
  for (let at = units.indexOf(key); at >= 0;) {
    const end = at + key.length;
    if (accepted(at, end)) {
      matches.push({ offset: origin[at], length: origin[end] - origin[at] });
      at = units.indexOf(key, end);
    } else {
      at = units.indexOf(key, at + 1);
    }
  }
  return matches;
}
