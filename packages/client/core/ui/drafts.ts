// The draft with the given id, else the first one, else nothing.
export function getCurrentDraft<T extends { id: string }>(
  drafts: readonly T[] | undefined,
  id: string | undefined,
): T | undefined {
  if (!drafts || drafts.length === 0) return undefined;
  return drafts.find((draft) => draft.id === id) ?? drafts[0];
}
