import { diffArrays } from "diff";
import { charCount } from "../../../core/ui/format";

// What changed between two versions of a text, in rows a writer can read:
// unchanged runs, and changed sentences paired with what replaced them, each
// compared by character in Chinese, Japanese and Korean and by word in Latin
// scripts. Plain TypeScript, so it can run in a worker.

export type PartKind = "equal" | "insert" | "delete";

export interface DiffPart {
  kind: PartKind;
  text: string;
}

// One row lines up in the side-by-side view: the older side holds the equal
// and deleted parts, the newer side the equal and inserted ones.
export interface DiffRow {
  changed: boolean;
  parts: DiffPart[];
}

export interface TextDiff {
  rows: DiffRow[];
  // Characters as the sidebar counts them (white space left out).
  added: number;
  removed: number;
}

const CJK = "\\p{Script=Han}\\p{Script=Hiragana}\\p{Script=Katakana}\\p{Script=Hangul}";
const LATIN_WORD_CHAR = `(?:(?![${CJK}])[\\p{L}\\p{M}\\p{N}])`;
// A run of white space, one CJK character, a word (with its inner apostrophes), or any other character.
const TOKEN = new RegExp(`\\s+|[${CJK}]|${LATIN_WORD_CHAR}+(?:['’]${LATIN_WORD_CHAR}+)*|[\\s\\S]`, "gu");

export function tokenize(text: string): string[] {
  return text.match(TOKEN) ?? [];
}

const BLANK = /^\s*$/;
const TRAILING_SPACE = /\s+$/;
const CLOSERS = "”’」』）)\"'》】\\]";
// A sentence: anything up to an end mark (with the closing quotes after it)
// or a line break, then the white space that follows. A full stop ends one
// only before white space, a closer or the end, so "3.14" does not.
const SENTENCE = new RegExp(
  `(?:[^。！？!?；;…\\n.]|\\.(?![\\s${CLOSERS}]|$))*(?:[。！？!?；;….]+[${CLOSERS}]*|\\n)?\\s*`,
  "g",
);

// The text cut into sentences and the runs of white space between them, so
// that joined again they give the text back. The white space stands apart so
// that a sentence added before a line break changes nothing around it.
export function splitSentences(text: string): string[] {
  const pieces: string[] = [];
  for (const sentence of text.match(SENTENCE) ?? []) {
    const space = TRAILING_SPACE.exec(sentence)?.[0] ?? "";
    const body = sentence.slice(0, sentence.length - space.length);
    if (body) pieces.push(body);
    if (space) pieces.push(space);
  }
  return pieces;
}

// Two sentences are taken for one rewritten when at least this share of
// their words and characters (white space aside) is kept.
const PAIRING_SIMILARITY = 0.4;
// How far among the new sentences a changed one looks for its rewrite.
const PAIRING_WINDOW = 8;
// Beyond this many sentences added and removed, finding the fewest edits
// costs more than it tells: most sentences changed, and pairing them in
// order shows the revision as well.
const SENTENCE_EDIT_LIMIT = 400;
// A comparison of two sentences that takes longer than this (huge texts
// without any sentence end, all rewritten) shows them as replaced whole.
const WORD_DIFF_TIMEOUT_MS = 250;

// A sentence's words and characters, white space left out, with their counts.
interface Words {
  tokens: string[];
  counts: Map<string, number>;
}

function wordsOf(sentence: string): Words {
  const tokens = tokenize(sentence).filter((token) => !BLANK.test(token));
  const counts = new Map<string, number>();
  for (const token of tokens) counts.set(token, (counts.get(token) ?? 0) + 1);
  return { tokens, counts };
}

// The share of the two sentences' words they have in common, order aside:
// never below the share kept in order, so it rules out most pairs cheaply.
function sharedShare(older: Words, newer: Words): number {
  let shared = 0;
  for (const [token, count] of older.counts) shared += Math.min(count, newer.counts.get(token) ?? 0);
  return (2 * shared) / (older.tokens.length + newer.tokens.length);
}

function isSimilar(older: Words, newer: Words): boolean {
  const total = older.tokens.length + newer.tokens.length;
  if (total === 0) return true;
  if (sharedShare(older, newer) < PAIRING_SIMILARITY) return false;
  // More edits than this leave less than the wanted share kept in order.
  const maxEditLength = Math.floor((1 - PAIRING_SIMILARITY) * total);
  return (
    diffArrays(older.tokens, newer.tokens, { maxEditLength, timeout: WORD_DIFF_TIMEOUT_MS }) !== undefined
  );
}

// The parts of one changed sentence: white space kept between two changes
// joins them, so "the quick brown" replaced by "a slow red" reads as one
// deletion and one insertion rather than three pairs.
function wordParts(older: string, newer: string): DiffPart[] {
  const changes = diffArrays(tokenize(older), tokenize(newer), { timeout: WORD_DIFF_TIMEOUT_MS });
  if (!changes) return replaced(older, newer);
  const raw: DiffPart[] = changes.map((change) => ({
    kind: change.added ? "insert" : change.removed ? "delete" : "equal",
    text: change.value.join(""),
  }));
  const parts: DiffPart[] = [];
  let deleted = "";
  let inserted = "";
  const flush = () => {
    if (deleted) parts.push({ kind: "delete", text: deleted });
    if (inserted) parts.push({ kind: "insert", text: inserted });
    deleted = inserted = "";
  };
  raw.forEach((part, index) => {
    if (part.kind === "delete") deleted += part.text;
    else if (part.kind === "insert") inserted += part.text;
    else if (
      BLANK.test(part.text) &&
      (deleted || inserted) &&
      raw[index + 1] &&
      raw[index + 1].kind !== "equal"
    ) {
      deleted += part.text;
      inserted += part.text;
    } else {
      flush();
      parts.push(part);
    }
  });
  flush();
  return parts;
}

function replaced(older: string, newer: string): DiffPart[] {
  const parts: DiffPart[] = [];
  if (older) parts.push({ kind: "delete", text: older });
  if (newer) parts.push({ kind: "insert", text: newer });
  return parts;
}

// Adds a row of one kind of change, joined to the row before it when that
// holds the same kind alone.
function pushWhole(rows: DiffRow[], kind: "insert" | "delete", text: string): void {
  const last = rows[rows.length - 1];
  if (last?.changed && last.parts.length === 1 && last.parts[0].kind === kind) {
    last.parts[0] = { kind, text: last.parts[0].text + text };
    return;
  }
  rows.push({ changed: true, parts: [{ kind, text }] });
}

// Adds an unchanged run, joined to the row before it when that is unchanged too.
function pushEqual(rows: DiffRow[], text: string): void {
  const last = rows[rows.length - 1];
  if (last && !last.changed) {
    last.parts[0] = { kind: "equal", text: last.parts[0].text + text };
    return;
  }
  rows.push({ changed: false, parts: [{ kind: "equal", text }] });
}

// Pairs each removed sentence with the next added one it resembles, in
// order; the rest are whole deletions and insertions.
function alignChanged(rows: DiffRow[], removed: readonly string[], added: readonly string[]): void {
  const addedWords = added.map(wordsOf);
  let next = 0;
  for (const older of removed) {
    const olderWords = wordsOf(older);
    let match = -1;
    const last = Math.min(added.length, next + PAIRING_WINDOW);
    for (let candidate = next; candidate < last && match < 0; candidate += 1) {
      if (isSimilar(olderWords, addedWords[candidate])) match = candidate;
    }
    if (match < 0) {
      pushWhole(rows, "delete", older);
      continue;
    }
    for (; next < match; next += 1) pushWhole(rows, "insert", added[next]);
    next = match + 1;
    if (older === added[match]) {
      pushEqual(rows, older);
      continue;
    }
    rows.push({ changed: true, parts: wordParts(older, added[match]) });
  }
  for (; next < added.length; next += 1) pushWhole(rows, "insert", added[next]);
}

export function diffTexts(older: string, newer: string): TextDiff {
  const before = splitSentences(older);
  const after = splitSentences(newer);
  const rows: DiffRow[] = [];
  const changes = diffArrays(before, after, { maxEditLength: SENTENCE_EDIT_LIMIT });
  if (!changes) {
    alignChanged(rows, before, after);
    return { rows, ...countChanges(rows) };
  }
  let removed: string[] = [];
  let added: string[] = [];
  for (const change of changes) {
    if (change.removed) removed.push(...change.value);
    else if (change.added) added.push(...change.value);
    else {
      alignChanged(rows, removed, added);
      removed = [];
      added = [];
      pushEqual(rows, change.value.join(""));
    }
  }
  alignChanged(rows, removed, added);
  return { rows, ...countChanges(rows) };
}

function countChanges(rows: readonly DiffRow[]): { added: number; removed: number } {
  let added = 0;
  let removed = 0;
  for (const row of rows) {
    for (const part of row.parts) {
      if (part.kind === "insert") added += charCount(part.text);
      else if (part.kind === "delete") removed += charCount(part.text);
    }
  }
  return { added, removed };
}

export function isBlank(text: string): boolean {
  return BLANK.test(text);
}
