import { useCallback, useMemo, useState } from "react";
import { t } from "../../core/i18n/t";
import { showErrorToast } from "../../core/ui/toast";
import type { DraftView, Selection } from "../draft/DraftManager";
import type { Attachment, Template } from "../types";

export type SelectionContext = "fulltext" | "attachment" | "chapter" | "paragraph" | null;

export const EMPTY_VIEW: DraftView = {
  selection: null,
  editingAttachmentId: null,
  viewingChapterId: null,
  viewingFullText: false,
};

export function selectionContextOf(view: DraftView): SelectionContext {
  if (view.viewingFullText) return "fulltext";
  if (view.editingAttachmentId) return "attachment";
  if (view.viewingChapterId) return "chapter";
  if (view.selection) return "paragraph";
  return null;
}

export function useViewMode(
  docId: string,
  template: Template | null,
  ensureAttachment?: (docId: string, type: string) => Promise<Attachment>,
) {
  const [view, setView] = useState<DraftView>(EMPTY_VIEW);

  const clearView = useCallback(() => setView(EMPTY_VIEW), []);
  const switchToParagraph = useCallback((chapterId: string, paragraphId: string) => {
    const selection: Selection = { chapterId, paragraphId };
    setView({ ...EMPTY_VIEW, selection });
  }, []);
  const switchToChapter = useCallback((chapterId: string) => {
    setView({ ...EMPTY_VIEW, viewingChapterId: chapterId });
  }, []);
  const switchToFullText = useCallback(() => setView({ ...EMPTY_VIEW, viewingFullText: true }), []);
  const switchToAttachment = useCallback(
    async (type: string) => {
      const listed = template?.attachments.some((entry) => entry.type === type) ?? false;
      if (docId && ensureAttachment && listed) {
        try {
          await ensureAttachment(docId, type);
        } catch {
          showErrorToast(t("error.loadFailed"));
          return;
        }
      }
      setView({ ...EMPTY_VIEW, editingAttachmentId: type });
    },
    [docId, template, ensureAttachment],
  );

  const selectionContext = selectionContextOf(view);
  return useMemo(
    () => ({
      ...view,
      view,
      selectionContext,
      isEditable: selectionContext === "attachment" || selectionContext === "paragraph",
      clearView,
      switchToParagraph,
      switchToAttachment,
      switchToChapter,
      switchToFullText,
    }),
    [
      view,
      selectionContext,
      clearView,
      switchToParagraph,
      switchToAttachment,
      switchToChapter,
      switchToFullText,
    ],
  );
}
