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

// Keeps the document's snapshots for which `keep` holds; writes only when one goes.
export function pruneDraftSnapshots(
  docId: string,
  keep: (key: string, snapshot: DraftSnapshot) => boolean,
): void {
  const all = readStoredObject<SnapshotsByTarget>(SNAPSHOT_STORAGE_KEY);
  const byTarget = all[docId];
  if (!byTarget) return;
  const kept = Object.fromEntries(Object.entries(byTarget).filter(([key, snapshot]) => keep(key, snapshot)));
  const left = Object.keys(kept).length;
  if (left === Object.keys(byTarget).length) return;
  if (left === 0) delete all[docId];
  else all[docId] = kept;
  write(all);
}

// Drops the snapshots of every document not named: those documents are gone.
export function keepSnapshotsOfDocuments(docIds: Iterable<string>): void {
  const all = readStoredObject<SnapshotsByTarget>(SNAPSHOT_STORAGE_KEY);
  const known = new Set(docIds);
  const gone = Object.keys(all).filter((docId) => !known.has(docId));
  if (gone.length === 0) return;
  for (const docId of gone) delete all[docId];
  write(all);
}

// For tests: a new page script starts without the warning shown.
export function resetSnapshotWarning(): void {
  writeFailureShown = false;
}
