// The first page of a text's versions: at most five plus the current one.

export const VERSION_PAGE_SIZE = 5;
// One more than a page, so the reply tells whether more exist.
export const VERSION_PAGE_LIMIT = VERSION_PAGE_SIZE + 1;

export interface VersionPage<T> {
  shown: T[];
  hasMore: boolean;
}

// The server puts the current version last whenever it is not among the
// first five; `currentId` is "" when the text has none.
export function firstPageOfVersions<T extends { id: string }>(
  reply: readonly T[],
  currentId: string,
): VersionPage<T> {
  const position = currentId ? reply.findIndex((draft) => draft.id === currentId) : -1;
  const late = position >= VERSION_PAGE_SIZE;
  const working = late ? reply.slice(0, -1) : reply.slice();
  const hasMore = working.length > VERSION_PAGE_SIZE;
  const shown = hasMore ? working.slice(0, VERSION_PAGE_SIZE) : working;
  if (late) shown.push(reply[reply.length - 1]);
  return { shown, hasMore };
}

// A map-valued field is replaced on each change, never altered in place.
export function withEntry<V>(map: Record<string, V>, key: string, value: V): Record<string, V> {
  return { ...map, [key]: value };
}
