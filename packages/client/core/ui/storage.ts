// Preferences kept in local storage. Each entry is the JSON text of an
// object whose member `data` holds the value; anything else reads as absent.

export function getStorage<T = unknown>(key: string): T | undefined {
  let text: string | null;
  try {
    text = window.localStorage.getItem(key);
  } catch {
    return undefined;
  }
  if (text === null) return undefined;
  let entry: unknown;
  try {
    entry = JSON.parse(text);
  } catch {
    return undefined;
  }
  if (typeof entry !== "object" || entry === null || Array.isArray(entry) || !("data" in entry)) {
    return undefined;
  }
  // An empty text, zero or false count as "nothing chosen".
  const value = (entry as { data: unknown }).data;
  return value ? (value as T) : undefined;
}

export function setStorage(key: string, value: unknown): void {
  try {
    window.localStorage.setItem(key, JSON.stringify({ data: value }));
  } catch {
    // Storage full or refused: the preference lasts until the page reloads.
  }
}
