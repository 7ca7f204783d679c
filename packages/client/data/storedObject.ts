import { getStorage } from "../core/ui/storage";

// An object kept whole in local storage as its JSON text, read back leniently:
// what does not parse or is not an object counts as empty.
export function readStoredObject<T>(key: string): Record<string, T> {
  const stored = getStorage<unknown>(key);
  let value: unknown = stored;
  if (typeof stored === "string") {
    try {
      value = JSON.parse(stored);
    } catch {
      return {};
    }
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) return {};
  return value as Record<string, T>;
}

// Returns whether the write took. Written here rather than through the
// storage wrapper, which swallows a full store: reading a long text back to
// check it would cost as much again as writing it.
export function writeStoredObject(key: string, value: object): boolean {
  try {
    window.localStorage.setItem(key, JSON.stringify({ data: JSON.stringify(value) }));
    return true;
  } catch {
    return false;
  }
}
