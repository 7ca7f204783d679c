import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useStore } from "zustand";
import { useLanguage, useT } from "../../core/i18n/useT";
import { usePageQuery } from "../../core/router/hooks";
import { redirectTo } from "../../core/router/router";
import { rpc } from "../../core/rpc/rpc";
import { pageVariantStore } from "../../core/ui/pageVariant";
import { useDraftManager } from "../../data/draft/useDraftManager";
import { ensureAttachment, loadTemplates, useAttachmentStore } from "../../data/stores/AttachmentStore";
import { syncEditorState } from "../../data/stores/EditorStateStore";
import { ReviewTriggerStore } from "../../data/stores/ReviewTriggerStore";
import type { Document } from "../../data/types";
import { UnsavedDialog } from "../../data/view/UnsavedDialog";
import { useBeforeUnloadGuard } from "../../data/view/useBeforeUnloadGuard";
import { HOME_ADDRESS, useUnsavedGuard } from "../../data/view/useUnsavedGuard";
import { useViewMode } from "../../data/view/useViewMode";
import { EditorPanel } from "../../workspace/editor/EditorPanel";
import { LayoutShell } from "../../workspace/layout/LayoutShell";
import { Sidebar } from "../../workspace/sidebar/Sidebar";
import { AiPanel } from "../../workspace/ai/AiPanel";
import { watchWritingStats } from "../../data/writing/writingStats";
import { GoalsPanel } from "../../workspace/goals/GoalsPanel";
import { closeGoalsPanel, openGoalsPanel } from "../../workspace/goals/goalsPanelStore";
import { TodayCount } from "../../workspace/goals/TodayCount";
import { FocusButton, FocusFrame } from "../../workspace/focus/FocusControls";
import { listenForFocusKeys, useFocus } from "../../workspace/focus/focusStore";
import { attachmentName, viewTitles } from "./titles";
import { useViewKeeping } from "./useViewKeeping";

const DEFAULT_TEMPLATE = "novel";

// The document editor: the outline on the left, the text with its versions,
// and the AI editor beside it.
export function DocumentEditPage() {
  const t = useT();
  const language = useLanguage();
  const docId = usePageQuery().docId ?? "";
  const [doc, setDoc] = useState<Document | null>(null);
  const [autoSubmit, setAutoSubmit] = useState(false);

  useEffect(() => {
    loadTemplates().catch(() => {});
  }, []);

  useEffect(() => {
    if (!docId) return;
    let current = true;
    rpc<Document>("documents.get", { docId }).then(
      (record) => {
        if (current) setDoc(record);
      },
      (error: unknown) => console.error("[loadDoc]", error),
    );
    return () => {
      current = false;
    };
  }, [docId]);

  useEffect(() => {
    if (!docId) return;
    const stop = watchWritingStats(docId);
    return () => {
      stop();
      closeGoalsPanel();
    };
  }, [docId]);

  const focusOn = useFocus((state) => state.on);
  useEffect(() => listenForFocusKeys(), []);

  const templates = useAttachmentStore((state) => state.templates);
  const templateId = doc?.templateId || DEFAULT_TEMPLATE;
  const template = useMemo(
    () => templates.find((held) => held.id === templateId) ?? null,
    [templates, templateId],
  );

  const mode = useViewMode(docId, template, ensureAttachment);
  const drafts = useDraftManager(docId, template, mode.view);
  const { dirty, saving, doSave, booting } = drafts;

  const guard = useUnsavedGuard({
    dirty,
    doSave,
    setDirty: drafts.setDirty,
    selectDraft: drafts.handleDraftSelect,
    deleteDraft: drafts.handleDraftDelete,
    deleteDrafts: drafts.handleDraftsDelete,
    switchToParagraph: mode.switchToParagraph,
    switchToChapter: mode.switchToChapter,
    switchToAttachment: mode.switchToAttachment,
    switchToFullText: mode.switchToFullText,
  });
  useBeforeUnloadGuard(dirty);

  useEffect(() => {
    syncEditorState(dirty, saving, doSave);
  }, [dirty, saving, doSave]);

  useViewKeeping({
    docId,
    booting,
    view: mode.view,
    selectionContext: mode.selectionContext,
    chapters: drafts.chapters,
    paragraphsByChapter: drafts.paragraphsByChapter,
    template,
    clearView: mode.clearView,
    switchToParagraph: mode.switchToParagraph,
    switchToChapter: mode.switchToChapter,
    switchToAttachment: mode.switchToAttachment,
    switchToFullText: mode.switchToFullText,
  });

  // A review always runs on saved text: save first, then raise the flag.
  const seq = useStore(ReviewTriggerStore, (state) => state.seq);
  const seenSeq = useRef(ReviewTriggerStore.getState().seq);
  useEffect(() => {
    seenSeq.current = ReviewTriggerStore.getState().seq;
  }, [docId]);
  const latestSave = useRef({ dirty, doSave });
  useEffect(() => {
    latestSave.current = { dirty, doSave };
  });
  useEffect(() => {
    if (seq === 0 || seq === seenSeq.current || !docId) return;
    seenSeq.current = seq;
    void (async () => {
      const { dirty: unsaved, doSave: save } = latestSave.current;
      if (unsaved && !(await save())) return;
      setAutoSubmit(true);
    })();
  }, [seq, docId]);
  const onAutoSubmitDone = useCallback(() => setAutoSubmit(false), []);

  const { viewTitle, pageTitle } = viewTitles(doc, mode.view, drafts.chapters, template, language);
  useEffect(() => {
    pageVariantStore.getState().setBreadcrumb(pageTitle);
    document.title = pageTitle;
  }, [pageTitle]);
  useEffect(() => () => pageVariantStore.getState().setBreadcrumb(""), []);

  const { setPendingTarget, setShowUnsavedDialog } = guard;
  const latestDirty = useRef(dirty);
  useEffect(() => {
    latestDirty.current = dirty;
  });
  const onNavigateHome = useCallback(() => {
    if (latestDirty.current) {
      setPendingTarget({ type: "home" });
      setShowUnsavedDialog(true);
      return;
    }
    void redirectTo(HOME_ADDRESS);
  }, [setPendingTarget, setShowUnsavedDialog]);

  if (booting) {
    return (
      <LayoutShell
        variant="editor"
        editor={
          <div className="flex flex-col flex-1 items-center justify-center gap-2">
            <div className="spinner" />
            <span className="text-sm text-muted">{t("common.loading")}</span>
          </div>
        }
      />
    );
  }

  const { selection, editingAttachmentId, viewingChapterId, viewingFullText } = mode;
  const editorPanel = (
    <EditorPanel
      isEditable={mode.isEditable}
      selectionContext={mode.selectionContext !== null}
      contentLoading={drafts.contentLoading}
      versionsFailed={drafts.versionsFailed}
      onRetryVersions={drafts.retryVersions}
      content={drafts.content}
      onChange={drafts.handleChange}
      displayContent={drafts.displayContent}
      editingAttachmentId={editingAttachmentId}
      editingAttachmentName={
        editingAttachmentId ? attachmentName(template, editingAttachmentId, language) : ""
      }
      activeDrafts={drafts.activeDrafts}
      activeCurrentDraftId={drafts.activeCurrentDraftId}
      draftsHasMore={drafts.activeDraftsHasMore}
      onExpandDrafts={drafts.handleDraftsExpand}
      onSelectDraft={guard.handleSelectDraft}
      onDeleteDraft={guard.handleDeleteDraft}
      onDeleteDrafts={guard.handleDeleteDrafts}
      dirty={dirty}
      saving={saving}
      doSave={doSave}
      viewTitle={mode.isEditable ? undefined : viewTitle}
    />
  );
  return (
    <LayoutShell
      variant="editor"
      headExtra={
        <>
          <TodayCount />
          <FocusButton />
        </>
      }
      focusView={focusOn ? <FocusFrame>{editorPanel}</FocusFrame> : undefined}
      sidebar={
        <Sidebar
          docId={docId}
          doc={doc}
          template={template}
          open
          selectedParagraphId={selection?.paragraphId ?? null}
          viewingChapterId={viewingChapterId}
          viewingFullText={viewingFullText}
          editingAttachmentId={editingAttachmentId}
          onNavigateHome={onNavigateHome}
          onSelectParagraph={guard.handleSelectParagraph}
          onSelectChapter={guard.handleSelectChapter}
          onSelectAttachment={guard.handleSelectAttachment}
          onSelectFullText={guard.handleSelectFullText}
          onDocumentChange={setDoc}
          onOpenGoals={openGoalsPanel}
        />
      }
      editor={editorPanel}
      ai={
        <AiPanel
          docId={docId}
          selection={selection}
          currentContent={drafts.reviewContext}
          isAttachment={editingAttachmentId !== null}
          attachmentId={editingAttachmentId}
          isChapter={viewingChapterId !== null}
          chapterId={viewingChapterId}
          isFullText={viewingFullText}
          draftId={drafts.activeCurrentDraftId || null}
          autoSubmit={autoSubmit}
          onAutoSubmitDone={onAutoSubmitDone}
        />
      }
    >
      <UnsavedDialog
        open={guard.showUnsavedDialog}
        saving={saving}
        onCancel={() => setShowUnsavedDialog(false)}
        onDiscard={guard.handleUnsavedDiscard}
        onSave={() => void guard.handleUnsavedSave()}
      />
      <GoalsPanel doc={doc} onDocumentChange={setDoc} />
    </LayoutShell>
  );
}
