// The count behind goals and statistics, the same as the server's
// (server/src/text/word_count.cpp; both are held to the table in
// testing/word-count/cases.json): each Chinese, Japanese or Korean character
// counts one; each run of Latin letters or digits counts one word, held
// together by inner apostrophes and hyphens (and by the separators inside a
// number); punctuation, symbols, emoji and white space count nothing.

type Range = readonly [number, number];

const CJK: readonly Range[] = [
  [0x1100, 0x11ff],
  [0x2e80, 0x2fdf],
  [0x3005, 0x3005],
  [0x3007, 0x3007],
  [0x3021, 0x3029],
  [0x3041, 0x30ff],
  [0x3131, 0x318f],
  [0x31f0, 0x31ff],
  [0x3400, 0x4dbf],
  [0x4e00, 0x9fff],
  [0xa960, 0xa97f],
  [0xac00, 0xd7af],
  [0xf900, 0xfaff],
  [0xff66, 0xff9f],
  [0x20000, 0x3ffff],
];

const LETTERS: readonly Range[] = [
  [0x41, 0x5a],
  [0x61, 0x7a],
  [0xc0, 0x24f],
  [0x250, 0x2af],
  [0x300, 0x36f],
  [0x1e00, 0x1eff],
  [0xff21, 0xff3a],
  [0xff41, 0xff5a],
];

const inAny = (c: number, ranges: readonly Range[]) =>
  ranges.some(([first, last]) => c >= first && c <= last);

// The katakana middle dot is punctuation.
const isCjk = (c: number) => c !== 0x30fb && inAny(c, CJK);
const isDigit = (c: number) => (c >= 0x30 && c <= 0x39) || (c >= 0xff10 && c <= 0xff19);
// × and ÷ sit among the accented letters.
const isWordLetter = (c: number) => isDigit(c) || (c !== 0xd7 && c !== 0xf7 && inAny(c, LETTERS));
const isInnerJoiner = (c: number) => c === 0x27 || c === 0x2019 || c === 0x2d || c === 0x2010 || c === 0x2011;

// Whether `c`, after a letter or digit `before`, keeps the word going into `after`.
function joins(before: number, c: number, after: number | undefined): boolean {
  if (after === undefined) return false;
  if (isInnerJoiner(c)) return isWordLetter(after);
  if (c === 0x2e || c === 0x2c) return isDigit(before) && isDigit(after);
  return false;
}

export function countWords(text: string): number {
  const points = Array.from(text, (ch) => ch.codePointAt(0) ?? 0);
  let count = 0;
  let inWord = false;
  points.forEach((c, index) => {
    if (isCjk(c)) {
      count += 1;
      inWord = false;
    } else if (isWordLetter(c)) {
      if (!inWord) count += 1;
      inWord = true;
    } else if (!inWord || !joins(points[index - 1] ?? 0, c, points[index + 1])) {
      inWord = false;
    }
  });
  return count;
}
