// The held list rebuilt in the sent order: ids the list lacks are skipped,
// entries the order does not name are dropped.
export function inOrder<T extends { id: string }>(held: readonly T[], order: readonly string[]): T[] {
  const byId = new Map(held.map((entry) => [entry.id, entry]));
  const result: T[] = [];
  for (const id of order) {
    const entry = byId.get(id);
    if (entry) result.push(entry);
  }
  return result;
}
