import { useEffect, useMemo, useState, useSyncExternalStore } from "react";
import { useStore } from "zustand";
import { useShallow } from "zustand/react/shallow";
import { t } from "../../core/i18n/t";
import { AttachmentStore } from "../stores/AttachmentStore";
import { ChapterStore } from "../stores/ChapterStore";
import { ParagraphDraftStore, chapterDraftsHeld } from "../stores/ParagraphDraftStore";
import { ParagraphStore } from "../stores/ParagraphStore";
import type { Template } from "../types";
import { DraftManager, type DraftManagerState } from "./DraftManager";
import { shownContent } from "./shownContent";
import { targetVersions, type DraftView } from "./target";
import { buildAttachmentBlock, buildFullText, buildReviewContext, chapterText } from "./texts";

// React's view of one `DraftManager`, living as long as the edit page.
export function useDraftManager(docId: string, template: Template | null, view: DraftView) {
  const [manager] = useState(() => new DraftManager());
  const { selection, editingAttachmentId, viewingChapterId, viewingFullText } = view;

  useEffect(() => {
    manager.attach();
    return () => manager.detach();
  }, [manager]);

  useEffect(() => {
    manager.setInputs({
      docId,
      template,
      view: { selection, editingAttachmentId, viewingChapterId, viewingFullText },
    });
  }, [manager, docId, template, selection, editingAttachmentId, viewingChapterId, viewingFullText]);

  // Everything but the text follows the manager at once; the text as typed
  // reaches the page after the key is painted (see shownContent).
  const [shown] = useState(() => shownContent(manager.store));
  const content = useSyncExternalStore(shown.subscribe, shown.get);
  const state = { ...useStore(manager.store, useShallow(withoutContent)), content };
  const chapters = useStore(ChapterStore, (s) => s.chapters);
  const paragraphsByChapter = useStore(ParagraphStore, (s) => s.paragraphsByChapter);
  const draftsByParagraph = useStore(ParagraphDraftStore, (s) => s.draftsByParagraph);
  const hasMoreByParagraph = useStore(ParagraphDraftStore, (s) => s.hasMoreByParagraph);
  const attachments = useStore(AttachmentStore, (s) => s.attachments);
  const draftsByAttachment = useStore(AttachmentStore, (s) => s.draftsByAttachment);
  const hasMoreByAttachment = useStore(AttachmentStore, (s) => s.hasMoreByAttachment);

  // The read-only texts are built only while shown, and only once their
  // versions are all held: a whole book is not joined again for every chapter
  // that arrives, nor kept while the writer edits a paragraph.
  const { textsLoading } = state;
  const shownLoading = viewingFullText
    ? textsLoading
    : viewingChapterId !== null && textsLoading && !chapterDraftsHeld(docId, viewingChapterId);
  const fullTextContent = useMemo(
    () =>
      viewingFullText && !textsLoading
        ? buildFullText(chapters, paragraphsByChapter, draftsByParagraph, t("common.empty"))
        : "",
    [viewingFullText, textsLoading, chapters, paragraphsByChapter, draftsByParagraph],
  );
  const chapterPreviewContent = useMemo(
    () =>
      viewingChapterId && !shownLoading
        ? chapterText(viewingChapterId, paragraphsByChapter, draftsByParagraph)
        : "",
    [viewingChapterId, shownLoading, paragraphsByChapter, draftsByParagraph],
  );
  const attachmentBlock = useMemo(
    () => buildAttachmentBlock(template, attachments, draftsByAttachment),
    [template, attachments, draftsByAttachment],
  );
  const reviewContext = useMemo(
    () =>
      buildReviewContext({
        attachmentBlock,
        viewingFullText,
        fullTextContent,
        viewingChapterId,
        chapterPreviewContent,
        selection,
        editingAttachmentId,
        paragraphsByChapter,
        draftsByParagraph,
        content: state.content,
      }),
    [
      attachmentBlock,
      viewingFullText,
      fullTextContent,
      viewingChapterId,
      chapterPreviewContent,
      selection,
      editingAttachmentId,
      paragraphsByChapter,
      draftsByParagraph,
      state.content,
    ],
  );

  // Read from the stores for the view of this render, whose slices above
  // make the hook follow every change.
  void [hasMoreByParagraph, hasMoreByAttachment];
  const target = targetVersions(docId, view);

  return {
    chapters,
    paragraphsByChapter,
    attachments,
    template,
    ...state,
    setDirty: manager.setDirty,
    retryVersions: manager.retryVersions,
    currentDraft: editingAttachmentId ? null : target.current,
    currentAttachment: target.attachment,
    currentAttachmentDraft: editingAttachmentId ? target.current : null,
    fullTextContent,
    chapterPreviewContent,
    reviewContext,
    displayContent: shownLoading
      ? t("common.loading")
      : viewingFullText
        ? fullTextContent
        : viewingChapterId
          ? chapterPreviewContent
          : state.content,
    activeDrafts: target.drafts,
    activeCurrentDraftId: target.current?.id ?? "",
    activeDraftsHasMore: target.hasMore,
    handleDraftsExpand: manager.handleDraftsExpand,
    doSave: manager.doSave,
    flushSnapshot: manager.flushSnapshot,
    handleDraftSelect: manager.handleDraftSelect,
    handleDraftDelete: manager.handleDraftDelete,
    handleDraftsDelete: manager.handleDraftsDelete,
    handleChange: manager.handleChange,
  };
}

function withoutContent({
  content: _content,
  ...rest
}: DraftManagerState): Omit<DraftManagerState, "content"> {
  return rest;
}
