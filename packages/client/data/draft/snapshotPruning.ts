import { ChapterStore } from "../stores/ChapterStore";
import { ParagraphStore } from "../stores/ParagraphStore";
import { pruneDraftSnapshots, type DraftSnapshot } from "./snapshots";
import { targetVersions, versionsLoaded, viewOfKey, type Version } from "./target";

// Which snapshots still hold words the writer has not saved. The others go,
// so the store stays small and never reaches the storage quota, past which
// no new text could be kept.

// A snapshot holds unsaved text when no version was saved after it and it
// differs from the current version.
export function holdsUnsavedText(snapshot: DraftSnapshot, current: Version | null): boolean {
  const savedAt = current ? Date.parse(current.timeCreated) || 0 : 0;
  return savedAt <= snapshot.updatedAt && snapshot.content !== (current?.content ?? "");
}

// Judged by what the stores hold for `docId`: a paragraph whose chapter or
// whose chapter's list no longer has it is gone; what the stores do not hold
// is kept.
function stillUnsaved(docId: string, key: string, snapshot: DraftSnapshot): boolean {
  const view = viewOfKey(key);
  if (!view) return true;
  if (view.selection) {
    const { chapterId, paragraphId } = view.selection;
    const held = ChapterStore.getState();
    if (held.docId !== docId) return true;
    if (!held.chapters.some((chapter) => chapter.id === chapterId)) return false;
    const paragraphs = ParagraphStore.getState();
    const list = paragraphs.docId === docId ? paragraphs.paragraphsByChapter[chapterId] : undefined;
    if (!list) return true;
    if (!list.some((paragraph) => paragraph.id === paragraphId)) return false;
  }
  if (!versionsLoaded(docId, view)) return true;
  return holdsUnsavedText(snapshot, targetVersions(docId, view).current);
}

// Once the document has loaded: drops the snapshots of deleted targets and
// those that hold nothing unsaved. The open target's is left to the editor.
export function pruneLoadedDocument(docId: string, openKey: string): void {
  pruneDraftSnapshots(docId, (key, snapshot) => key === openKey || stillUnsaved(docId, key, snapshot));
}

// After chapters or paragraphs were deleted: drops their snapshots, except
// the open target's, which keeps the writer's words until the view has left
// the deleted paragraph; the next opening of the document drops it.
export function pruneDeletedTargets(
  docId: string,
  chapterIds: readonly string[],
  paragraphKeys: readonly string[],
  openKey: string,
): void {
  if (chapterIds.length === 0 && paragraphKeys.length === 0) return;
  const deleted = (key: string): boolean =>
    paragraphKeys.includes(key) || chapterIds.some((chapterId) => key.startsWith(`p:${chapterId}/`));
  pruneDraftSnapshots(docId, (key) => key === openKey || !deleted(key));
}

// The ids held before and no longer held after.
export function removedIds(before: readonly { id: string }[], after: readonly { id: string }[]): string[] {
  const kept = new Set(after.map((entry) => entry.id));
  return before.filter((entry) => !kept.has(entry.id)).map((entry) => entry.id);
}
