import { rpc } from "../../core/rpc/rpc";
import { findMatches, type MatchOptions, type TextMatch } from "./matchText";

// Searching the whole work (`documents.search`), with the unsaved text of the
// open target standing in for its stored one: a search covers what the
// writer sees.

export const SEARCH_LIMIT = 500;
export const QUERY_MAX_LENGTH = 1000;
const CONTEXT_LENGTH = 30;

export interface SearchHit {
  kind: "paragraph" | "attachment";
  chapterId?: string;
  paragraphId?: string;
  attachmentType?: string;
  // The version the hit is in; "" for the unsaved text.
  draftId: string;
  offset: number;
  length: number;
  before: string;
  match: string;
  after: string;
  unsaved?: boolean;
}

export interface SearchResults {
  hits: SearchHit[];
  total: number;
  truncated: boolean;
}

export interface SearchOptions extends MatchOptions {
  everyVersion?: boolean;
}

// The target a hit is in, named as the draft manager names its targets.
export function hitTargetKey(
  hit: Pick<SearchHit, "kind" | "chapterId" | "paragraphId" | "attachmentType">,
): string {
  return hit.kind === "paragraph" ? `p:${hit.chapterId}/${hit.paragraphId}` : `a:${hit.attachmentType}`;
}

export function searchWork(
  docId: string,
  query: string,
  options: SearchOptions,
  limit = SEARCH_LIMIT,
): Promise<SearchResults> {
  return rpc<SearchResults>("documents.search", {
    docId,
    query,
    caseSensitive: options.caseSensitive === true,
    wholeWord: options.wholeWord === true,
    scope: options.everyVersion ? "all" : "current",
    limit,
  });
}

// The open target as the editor shows it.
export interface OpenText {
  key: string;
  kind: "paragraph" | "attachment";
  chapterId?: string;
  paragraphId?: string;
  attachmentType?: string;
  content: string;
  // Its stored text, which the server searched.
  saved: string;
}

function isLineBreak(unit: string): boolean {
  return unit === "\n" || unit === "\r";
}

// Up to CONTEXT_LENGTH characters of the line before `offset` and after `end`.
export function contextOf(text: string, offset: number, end: number): { before: string; after: string } {
  // A window wide enough for that many characters outside the BMP, plus one
  // that the cut may have halved.
  const window = 2 * CONTEXT_LENGTH + 2;
  const before = [...text.slice(Math.max(0, offset - window), offset)];
  let start = before.length;
  while (start > 0 && before.length - start < CONTEXT_LENGTH && !isLineBreak(before[start - 1])) start--;
  const after = [...text.slice(end, end + window)];
  let stop = 0;
  while (stop < after.length && stop < CONTEXT_LENGTH && !isLineBreak(after[stop])) stop++;
  return { before: before.slice(start).join(""), after: after.slice(0, stop).join("") };
}

export function hitsInText(
  text: string,
  query: string,
  options: MatchOptions,
  target: Omit<SearchHit, "draftId" | "offset" | "length" | "before" | "match" | "after">,
): SearchHit[] {
  return findMatches(text, query, options).map(({ offset, length }) => ({
    ...target,
    draftId: "",
    unsaved: true,
    offset,
    length,
    match: text.slice(offset, offset + length),
    ...contextOf(text, offset, offset + length),
  }));
}

// The server's results with the open target's unsaved text in place of its
// stored text (or, over every version, beside its versions). `order` lists the
// target keys in reading order, to place the unsaved hits. Hits past a
// truncated list are only counted.
export function withUnsavedText(
  results: SearchResults,
  open: OpenText | null,
  query: string,
  options: SearchOptions,
  order: readonly string[],
): SearchResults {
  if (!open || open.content === open.saved) return results;
  const { key, kind, chapterId, paragraphId, attachmentType } = open;
  const unsaved = hitsInText(open.content, query, options, { kind, chapterId, paragraphId, attachmentType });
  const replacesStored = !options.everyVersion;
  const rank = (hitKey: string) => {
    const index = order.indexOf(hitKey);
    return index < 0 ? order.length : index;
  };
  const openRank = rank(key);
  const kept = replacesStored ? results.hits.filter((hit) => hitTargetKey(hit) !== key) : results.hits;
  let at = kept.findIndex((hit) => rank(hitTargetKey(hit)) >= openRank);
  if (at < 0) at = kept.length;
  const beyondList = results.truncated && at === kept.length;
  const hits = beyondList ? kept : [...kept.slice(0, at), ...unsaved, ...kept.slice(at)];
  const storedCount = replacesStored ? findMatches(open.saved, query, options).length : 0;
  return { hits, total: results.total - storedCount + unsaved.length, truncated: results.truncated };
}

// Where a hit is in the text the editor shows: where it was found when the
// text there is still the match, else the nearest match of the same query
// (the shown text may be unsaved text restored since); null when none is left.
export function locateHit(
  text: string,
  hit: SearchHit,
  query: string,
  options: MatchOptions,
): TextMatch | null {
  if (text.slice(hit.offset, hit.offset + hit.length) === hit.match)
    return { offset: hit.offset, length: hit.length };
  let nearest: TextMatch | null = null;
  for (const match of findMatches(text, query, options)) {
    if (!nearest || Math.abs(match.offset - hit.offset) < Math.abs(nearest.offset - hit.offset))
      nearest = match;
  }
  return nearest;
}
