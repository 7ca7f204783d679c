import type { Settings } from "./settingsApi";

// The fields of the AI service section the writer can type or pick.
export type ApiField = "apiKey" | "apiBaseUrl" | "model";

// The stored record as it arrived, with whatever the writer had already
// typed or picked kept: a slow reply never wipes their input.
export function mergeLoaded(loaded: Settings, form: Settings, typed: ReadonlySet<ApiField>): Settings {
  const merged = { ...loaded };
  for (const field of typed) merged[field] = form[field];
  return merged;
}

// What Save sends. A pasted key or address often carries a space or a line
// break at an end, which the service would refuse with an unexplained error.
export function apiChanges(form: Settings, keyTyped: boolean): Partial<Settings> {
  const changes: Partial<Settings> = { apiBaseUrl: form.apiBaseUrl.trim(), model: form.model.trim() };
  if (keyTyped) changes.apiKey = form.apiKey.trim();
  return changes;
}

// Whether Save would change anything: a typed key, or an address or model
// other than the stored one (before anything is loaded, anything typed).
export function hasUnsavedChanges(
  form: Settings,
  stored: Settings | undefined,
  typed: ReadonlySet<ApiField>,
  keyTyped: boolean,
): boolean {
  if (keyTyped) return true;
  if (!stored) return typed.size > 0;
  const changes = apiChanges(form, false);
  return changes.apiBaseUrl !== stored.apiBaseUrl || changes.model !== stored.model;
}
