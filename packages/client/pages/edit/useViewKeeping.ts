import { useEffect } from "react";
import type { DraftView } from "../../data/draft/DraftManager";
import type { Chapter, Paragraph, Template } from "../../data/types";
import { getLastView, restoredView, saveLastView, type LastView } from "../../data/view/lastView";
import type { SelectionContext } from "../../data/view/useViewMode";

interface ViewKeepingInputs {
  docId: string;
  booting: boolean;
  view: DraftView;
  selectionContext: SelectionContext;
  chapters: readonly Chapter[];
  paragraphsByChapter: Record<string, readonly Paragraph[] | undefined>;
  template: Template | null;
  clearView: () => void;
  switchToParagraph: (chapterId: string, paragraphId: string) => void;
  switchToChapter: (chapterId: string) => void;
  switchToAttachment: (type: string) => unknown;
  switchToFullText: () => void;
}

export function lastViewOf(view: DraftView): LastView | null {
  if (view.viewingFullText) return { type: "fulltext" };
  if (view.editingAttachmentId) return { type: "attachment", attachmentId: view.editingAttachmentId };
  if (view.viewingChapterId) return { type: "chapter", chapterId: view.viewingChapterId };
  if (view.selection) return { type: "paragraph", ...view.selection };
  return null;
}

// Opens the view last shown (or the full text), remembers every view shown,
// and drops a view whose paragraph or chapter has gone.
export function useViewKeeping(inputs: ViewKeepingInputs): void {
  const { docId, booting, view, selectionContext, chapters, paragraphsByChapter, template } = inputs;
  const { clearView, switchToParagraph, switchToChapter, switchToAttachment, switchToFullText } = inputs;

  useEffect(() => {
    if (!docId || booting || selectionContext !== null) return;
    const types = template?.attachments.map((entry) => entry.type) ?? [];
    const target = restoredView(
      getLastView(docId),
      chapters,
      paragraphsByChapter as Record<string, readonly Paragraph[]>,
      types,
    );
    if (target.type === "paragraph") switchToParagraph(target.chapterId, target.paragraphId);
    else if (target.type === "chapter") switchToChapter(target.chapterId);
    else if (target.type === "attachment") void switchToAttachment(target.attachmentType);
    else switchToFullText();
  }, [
    docId,
    booting,
    selectionContext,
    chapters,
    paragraphsByChapter,
    template,
    switchToParagraph,
    switchToChapter,
    switchToAttachment,
    switchToFullText,
  ]);

  const shown = lastViewOf(view);
  const shownKey = shown ? JSON.stringify(shown) : "";
  useEffect(() => {
    if (!docId || booting || !shownKey) return;
    saveLastView(docId, JSON.parse(shownKey) as LastView);
  }, [docId, booting, shownKey]);

  // A deleted chapter takes its paragraphs with it, though the store keeps
  // their lists: the view then falls back as for a deleted paragraph.
  const { selection, viewingChapterId } = view;
  useEffect(() => {
    // While booting the chapters are not held yet and every one looks gone.
    if (booting) return;
    const chapterGone = (chapterId: string) => !chapters.some((chapter) => chapter.id === chapterId);
    if (selection) {
      const paragraphs = paragraphsByChapter[selection.chapterId];
      const paragraphGone =
        paragraphs && !paragraphs.some((paragraph) => paragraph.id === selection.paragraphId);
      if (chapterGone(selection.chapterId) || paragraphGone) clearView();
    } else if (viewingChapterId && chapterGone(viewingChapterId)) {
      clearView();
    }
  }, [booting, selection, viewingChapterId, chapters, paragraphsByChapter, clearView]);
}
