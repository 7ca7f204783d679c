import { readStoredObject, writeStoredObject } from "../storedObject";

export const LAST_VIEW_STORAGE_KEY = "lectorin:last-view";

export type LastView =
  | { type: "paragraph"; chapterId: string; paragraphId: string }
  | { type: "chapter"; chapterId: string }
  | { type: "attachment"; attachmentId: string }
  | { type: "fulltext" };

export function getLastView(docId: string): LastView | null {
  const view = readStoredObject<LastView>(LAST_VIEW_STORAGE_KEY)[docId];
  return typeof view === "object" && view !== null ? view : null;
}

export function saveLastView(docId: string, view: LastView): void {
  const all = readStoredObject<LastView>(LAST_VIEW_STORAGE_KEY);
  all[docId] = view;
  writeStoredObject(LAST_VIEW_STORAGE_KEY, all);
}

export type RestoredView =
  | { type: "paragraph"; chapterId: string; paragraphId: string }
  | { type: "chapter"; chapterId: string }
  | { type: "attachment"; attachmentType: string }
  | { type: "fulltext" };

// Which view to open when a booted document shows none: its last view when
// that target still exists, else the full text.
export function restoredView(
  lastView: LastView | null,
  chapters: readonly { id: string }[],
  paragraphsByChapter: Record<string, readonly { id: string }[]>,
  templateTypes: readonly string[],
): RestoredView {
  const chapterHeld = (chapterId: string): boolean => chapters.some((chapter) => chapter.id === chapterId);
  switch (lastView?.type) {
    case "paragraph":
      if (
        chapterHeld(lastView.chapterId) &&
        (paragraphsByChapter[lastView.chapterId] ?? []).some(
          (paragraph) => paragraph.id === lastView.paragraphId,
        )
      ) {
        return { type: "paragraph", chapterId: lastView.chapterId, paragraphId: lastView.paragraphId };
      }
      break;
    case "chapter":
      if (chapterHeld(lastView.chapterId)) return { type: "chapter", chapterId: lastView.chapterId };
      break;
    case "attachment":
      if (templateTypes.includes(lastView.attachmentId)) {
        return { type: "attachment", attachmentType: lastView.attachmentId };
      }
      break;
  }
  return { type: "fulltext" };
}
