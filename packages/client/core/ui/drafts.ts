// Which version is a paragraph's or attachment's text: the one with the
// current id, else the first listed (lists come newest first), else none.
// The server means the same by it (owner_text_sql in resources/drafts.cpp).
export function getCurrentDraft<T extends { id: string }>(
  drafts: readonly T[] | undefined,
  id: string | undefined,
): T | undefined {
  if (!drafts || drafts.length === 0) return undefined;
  return drafts.find((draft) => draft.id === id) ?? drafts[0];
}
