import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useStore } from "zustand";
import { useLanguage, useT } from "../../core/i18n/useT";
import { usePageQuery, usePageVisible } from "../../core/router/hooks";
import { redirectTo } from "../../core/router/router";
import { rpc } from "../../core/rpc/rpc";
import { anyDialogOpen } from "../../core/ui/focus";
import { pageVariantStore } from "../../core/ui/pageVariant";
import { targetKeyOf } from "../../data/draft/target";
import { useDraftManager } from "../../data/draft/useDraftManager";
import { ensureAttachment, loadTemplates, useAttachmentStore } from "../../data/stores/AttachmentStore";
import { closeComparison } from "../../data/stores/CompareStore";
import { syncEditorState } from "../../data/stores/EditorStateStore";
import { ReviewTriggerStore } from "../../data/stores/ReviewTriggerStore";
import type { Document } from "../../data/types";
import { UnsavedDialog } from "../../data/view/UnsavedDialog";
import { useBeforeUnloadGuard } from "../../data/view/useBeforeUnloadGuard";
import { HOME_ADDRESS, useUnsavedGuard } from "../../data/view/useUnsavedGuard";
import { useViewMode } from "../../data/view/useViewMode";
import { EditorPanel } from "../../workspace/editor/EditorPanel";
import { ExportDialog } from "../../workspace/export/ExportDialog";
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
import { useCloseGuard } from "./useCloseGuard";
import { useVersionChoice } from "./useVersionChoice";
import { useViewKeeping } from "./useViewKeeping";

const DEFAULT_TEMPLATE = "novel";

// The document editor: the outline on the left, the text with its versions,
// and the AI editor beside it.
export function DocumentEditPage() {
  const t = useT();
  const language = useLanguage();
  const query = usePageQuery();
  const docId = query.docId ?? "";
  const openPanel = query.panel;
  const [doc, setDoc] = useState<Document | null>(null);
  const [autoSubmit, setAutoSubmit] = useState(false);
  const [exportOpen, setExportOpen] = useState(false);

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
    // The document card's "Writing goals" opens the work with its goals.
    if (openPanel === "goals") openGoalsPanel();
    return () => {
      stop();
      closeGoalsPanel();
    };
  }, [docId, openPanel]);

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

  const { chooseVersion, setUndo } = useVersionChoice({
    versions: drafts.activeDrafts,
    currentId: drafts.activeCurrentDraftId,
    select: drafts.handleDraftSelect,
  });
  const guard = useUnsavedGuard({
    dirty,
    doSave,
    setDirty: drafts.setDirty,
    selectDraft: chooseVersion,
    deleteDraft: drafts.handleDraftDelete,
    deleteDrafts: drafts.handleDraftsDelete,
    switchToParagraph: mode.switchToParagraph,
    switchToChapter: mode.switchToChapter,
    switchToAttachment: mode.switchToAttachment,
    switchToFullText: mode.switchToFullText,
  });
  useBeforeUnloadGuard(dirty);
  const quit = useCloseGuard({ dirty, flushSnapshot: drafts.flushSnapshot, doSave });
  // An undo goes through the guard, like the choice it undoes.
  useEffect(() => setUndo(guard.handleSelectDraft), [setUndo, guard.handleSelectDraft]);

  // A comparison belongs to the text it was opened on.
  const targetKey = targetKeyOf(mode.view);
  useEffect(() => {
    closeComparison();
  }, [docId, targetKey]);
  useEffect(() => () => closeComparison(), []);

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

  const { viewTitle, pageTitle, paragraphTitle } = viewTitles(
    doc,
    mode.view,
    drafts.chapters,
    drafts.paragraphsByChapter,
    template,
    language,
  );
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
  // Ctrl+S saves the text being edited, wherever the focus is on the page.
  const canSave = mode.isEditable && dirty && !saving;
  const latestCanSave = useRef({ canSave, doSave });
  useEffect(() => {
    latestCanSave.current = { canSave, doSave };
  });
  const visible = usePageVisible();
  useEffect(() => {
    if (!visible) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.altKey || event.key.toLowerCase() !== "s") return;
      // Never the web view's own "save page".
      event.preventDefault();
      if (anyDialogOpen() || !latestCanSave.current.canSave) return;
      void latestCanSave.current.doSave();
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, [visible]);

  // A paragraph just created opens for writing, the caret in its text.
  const [focusRequest, setFocusRequest] = useState(0);
  const { handleSelectParagraph } = guard;
  const onParagraphCreated = useCallback(
    (chapterId: string, paragraphId: string) => {
      handleSelectParagraph(chapterId, paragraphId);
      setFocusRequest((count) => count + 1);
    },
    [handleSelectParagraph],
  );

  // A work opened afresh: the focus starts in its outline (on "+ New chapter…"
  // while it has none), not on the page body.
  const startedFocus = useRef(false);
  useEffect(() => {
    if (booting || startedFocus.current) return;
    startedFocus.current = true;
    const active = document.activeElement;
    if (active && active !== document.body) return;
    const sidebar = document.querySelector<HTMLElement>('.page:not(.hidden) [data-f6-region="sidebar"]');
    const start =
      sidebar?.querySelector<HTMLElement>('[role="treeitem"][tabindex="0"]') ??
      sidebar?.querySelector<HTMLElement>(".sidebar-chapters > .create-row");
    start?.focus();
  });

  const openExport = useCallback(() => setExportOpen(true), []);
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
        heading={pageTitle}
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
      textLabel={
        editingAttachmentId ? attachmentName(template, editingAttachmentId, language) : paragraphTitle
      }
      focusRequest={focusRequest}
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
      heading={pageTitle}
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
          onParagraphCreated={onParagraphCreated}
          onExport={openExport}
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
          versions={drafts.activeDrafts}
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
      <UnsavedDialog
        purpose="quit"
        open={quit.quitDialogOpen}
        saving={saving}
        onCancel={quit.cancelQuit}
        onDiscard={quit.quitWithoutSaving}
        onSave={() => void quit.saveAndQuit()}
      />
      <ExportDialog
        target={exportOpen && doc ? { id: doc.id, title: doc.title } : undefined}
        unsavedChanges={dirty}
        onClose={() => setExportOpen(false)}
      />
      <GoalsPanel doc={doc} onDocumentChange={setDoc} />
    </LayoutShell>
  );
}
