import { t } from "../../core/i18n/t";
import { showErrorToast } from "../../core/ui/toast";
import { readStoredObject, writeStoredObject } from "../storedObject";

// Unsaved text kept in the browser between saves, by document and target key.

export const SNAPSHOT_STORAGE_KEY = "lectorin:unsaved-drafts";

export interface DraftSnapshot {
  content: string;
  updatedAt: number;
}

type SnapshotsByTarget = Record<string, DraftSnapshot>;

let writeFailureShown = false;

function write(all: Record<string, SnapshotsByTarget>): void {
  if (writeStoredObject(SNAPSHOT_STORAGE_KEY, all)) return;
  // Once per page script: the writer should save now, and hear it only once.
  if (writeFailureShown) return;
  writeFailureShown = true;
  showErrorToast(t("editor.snapshotFailed"));
}

export function getDraftSnapshot(docId: string, key: string): DraftSnapshot | null {
  const byTarget = readStoredObject<SnapshotsByTarget>(SNAPSHOT_STORAGE_KEY)[docId];
  return byTarget?.[key] ?? null;
}

export function saveDraftSnapshot(docId: string, key: string, content: string): void {
  const all = readStoredObject<SnapshotsByTarget>(SNAPSHOT_STORAGE_KEY);
  all[docId] = { ...all[docId], [key]: { content, updatedAt: Date.now() } };
  write(all);
}

export function clearDraftSnapshot(docId: string, key?: string): void {
  const all = readStoredObject<SnapshotsByTarget>(SNAPSHOT_STORAGE_KEY);
  const byTarget = all[docId];
  if (!byTarget) return;
  if (key === undefined) {
    delete all[docId];
  } else {
    const rest = { ...byTarget };
    delete rest[key];
    if (Object.keys(rest).length === 0) delete all[docId];
    else all[docId] = rest;
  }
  write(all);
}

// For tests: a new page script starts without the warning shown.
export function resetSnapshotWarning(): void {
  writeFailureShown = false;
}
