import { getStorage, setStorage } from "../core/ui/storage";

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

// Returns whether the write took: the storage wrapper swallows a full store.
export function writeStoredObject(key: string, value: object): boolean {
  const text = JSON.stringify(value);
  setStorage(key, text);
  try {
    return window.localStorage.getItem(key) === JSON.stringify({ data: text });
  } catch {
    return false;
  }
}
