import { memo, useEffect, useId, useMemo, useRef } from "react";
import { useT, useLanguage } from "../../core/i18n/useT";
import { SlotHost } from "../../core/plugins/SlotHost";
import { Button } from "../../core/ui/Button";
import { cn } from "../../core/ui/cn";
import { Dialog } from "../../core/ui/Dialog";
import { getCurrentDraft } from "../../core/ui/drafts";
import { Icon } from "../../core/ui/Icon";
import { IconButton } from "../../core/ui/IconButton";
import { Input } from "../../core/ui/Input";
import { pageVariantStore } from "../../core/ui/pageVariant";
import { useAttachmentStore } from "../../data/stores/AttachmentStore";
import { useChapterStore } from "../../data/stores/ChapterStore";
import { useParagraphDraftStore } from "../../data/stores/ParagraphDraftStore";
import { useParagraphStore } from "../../data/stores/ParagraphStore";
import type { Document, Paragraph, ParagraphDraft, Template } from "../../data/types";
import { ChapterTree } from "./ChapterTree";
import { iconSize, sidebarCounts, versionCount } from "./counts";
import { CreateInput } from "./CreateInput";
import { attachmentDisplayName } from "./names";
import { RowActions } from "./RowMenu";
import { useSidebarState } from "./sidebarState";
import { useSidebarLoads } from "./useSidebarLoads";
import "./sidebar.css";

export interface SidebarProps {
  docId: string;
  doc: Document | null;
  template: Template | null;
  open: boolean;
  selectedParagraphId: string | null;
  viewingChapterId: string | null;
  viewingFullText: boolean;
  editingAttachmentId: string | null;
  onNavigateHome: () => void;
  onOpenGoals?: () => void;
  onSelectParagraph: (chapterId: string, paragraphId: string) => void;
  onSelectChapter: (chapterId: string) => void;
  onSelectAttachment: (type: string) => void;
  onSelectFullText: () => void;
  onDocumentChange?: (doc: Document) => void;
  onParagraphCreated?: (chapterId: string, paragraphId: string) => void;
  // Opens the whole-work search in the sidebar's place.
  onOpenSearch?: () => void;
  // Offered in the title's menu when given.
  onExport?: () => void;
}

const LOGO = "/static/images/assets/logo.png";
const NO_PARAGRAPHS: Record<string, Paragraph[]> = {};
const NO_DRAFTS: Record<string, ParagraphDraft[]> = {};

// The document's outline: title, full text, supporting texts, chapters and
// paragraphs with their counts. Drawn again only when its properties or the
// store fields it reads change, never per keystroke.
export const Sidebar = memo(function Sidebar(props: SidebarProps) {
  const t = useT();
  const language = useLanguage();
  const { docId, doc, template } = props;

  const heldChapters = useChapterStore((state) => (state.docId === docId ? state.chapters : null));
  const heldParagraphs = useParagraphStore((state) =>
    state.docId === docId ? state.paragraphsByChapter : null,
  );
  const heldDrafts = useParagraphDraftStore((state) =>
    state.docId === docId ? state.draftsByParagraph : null,
  );
  const awaitedChapters = useParagraphDraftStore((state) =>
    state.docId === docId ? state.awaitedChapters : null,
  );
  const attachmentsDoc = useAttachmentStore((state) => state.docId);
  const attachments = useAttachmentStore((state) => state.attachments);
  const draftsByAttachment = useAttachmentStore((state) => state.draftsByAttachment);
  const chapters = useMemo(() => heldChapters ?? [], [heldChapters]);
  const paragraphsByChapter = heldParagraphs ?? NO_PARAGRAPHS;
  const draftsByParagraph = heldDrafts ?? NO_DRAFTS;

  const counts = useMemo(
    () => sidebarCounts(chapters, paragraphsByChapter, draftsByParagraph),
    [chapters, paragraphsByChapter, draftsByParagraph],
  );

  useSidebarLoads(docId, chapters, heldParagraphs, heldDrafts, awaitedChapters);

  const { ui, actions } = useSidebarState({
    docId,
    doc,
    chapters,
    paragraphsByChapter,
    onSelectParagraph: props.onSelectParagraph,
    onSelectChapter: props.onSelectChapter,
    onDocumentChange: props.onDocumentChange,
    onParagraphCreated: props.onParagraphCreated,
  });
  const chaptersHeadingId = useId();
  const root = useRef<HTMLDivElement>(null);
  // Where the focus goes when what had it was deleted: the tree's row, else "+ New chapter…".
  const treeRow = () =>
    root.current?.querySelector('[role="treeitem"][tabindex="0"]') ??
    root.current?.querySelector(".sidebar-chapters > .create-row");

  // The chapter of a newly selected paragraph opens.
  const lastSelected = useRef<string | null>(null);
  useEffect(() => {
    const paragraphId = props.selectedParagraphId;
    if (!paragraphId || paragraphId === lastSelected.current) return;
    const owner = Object.entries(paragraphsByChapter).find(([, paragraphs]) =>
      paragraphs?.some((paragraph) => paragraph.id === paragraphId),
    );
    if (!owner) return;
    lastSelected.current = paragraphId;
    actions.expand(owner[0]);
  }, [props.selectedParagraphId, paragraphsByChapter, actions]);

  if (!props.open) return null;

  const title = doc?.title || t("common.untitled");
  const deletion = ui.pendingDeletion;
  const exportWork = () => {
    actions.closeTitleMenu();
    props.onExport?.();
  };

  const brand = (
    <button
      type="button"
      className="sidebar-brand icon-button flex items-center gap-2 min-w-0"
      title={t("layout.backHome")}
      onClick={props.onNavigateHome}
    >
      <img src={LOGO} alt="" width={24} height={24} style={{ objectFit: "contain" }} />
      <span className="truncate">{t("brand.name")}</span>
    </button>
  );
  const closeButton = (
    <IconButton
      icon="chevronLeft"
      size={iconSize(28)}
      color="var(--muted-fg)"
      label={t("layout.closeSidebar")}
      className="sidebar-close hover-accent"
      onClick={(event) => {
        event.stopPropagation();
        pageVariantStore.getState().setSidebarOpen(false);
      }}
    />
  );

  const titleRow =
    ui.titleEdit !== null ? (
      <div className="sidebar-row title-row flex items-center gap-1">
        <Input
          className="text-sm sidebar-input flex-1"
          value={ui.titleEdit}
          label={t("home.titleLabel")}
          focus
          onChange={actions.setTitleText}
          onEnter={actions.commitTitle}
          onBlur={actions.commitTitle}
        />
        <Button
          variant="ghost"
          size="icon"
          aria-label={t("common.save")}
          onMouseDown={(event) => event.preventDefault()}
          onClick={actions.commitTitle}
        >
          <Icon name="save" size={iconSize(28)} />
        </Button>
      </div>
    ) : (
      <div className="sidebar-row title-row relative">
        <Icon name="outline" size={iconSize(30)} color="var(--muted-fg)" />
        <span className="doc-title-text text-sm font-semibold text-muted truncate flex-1">{title}</span>
        <RowActions
          size={24}
          label={t("sidebar.titleActions")}
          open={ui.titleMenuOpen}
          onToggle={actions.toggleTitleMenu}
          onClose={actions.closeTitleMenu}
          items={[
            { label: t("sidebar.rename"), icon: "edit", onClick: actions.startTitleEdit },
            ...(props.onExport
              ? [{ label: t("common.export"), icon: "download" as const, onClick: exportWork }]
              : []),
          ]}
        />
      </div>
    );

  const attachmentRows = (template?.attachments ?? []).map((entry) => {
    const record = attachmentsDoc === docId ? attachments[entry.type] : undefined;
    const current = record
      ? getCurrentDraft(draftsByAttachment[entry.type], record.currentDraftId)
      : undefined;
    return (
      <button
        type="button"
        key={entry.type}
        data-attachment={entry.type}
        aria-current={props.editingAttachmentId === entry.type ? "true" : undefined}
        className={cn(
          "sidebar-row sidebar-top-row attachment-row",
          props.editingAttachmentId === entry.type && "active-node",
        )}
        onClick={() => props.onSelectAttachment(entry.type)}
      >
        <Icon name="file" size={iconSize(28)} color="var(--muted-fg)" />
        <span className="truncate flex-1">{attachmentDisplayName(entry, record, language)}</span>
        {current ? (
          <span className="row-count">{t("sidebar.wordCount", { n: versionCount(current) })}</span>
        ) : null}
      </button>
    );
  });

  return (
    <div ref={root} className="sidebar flex flex-col h-full">
      <SlotHost
        slot="sidepanel.head"
        defaults={
          <div className="sidebar-head flex items-center shrink-0">
            <div className="flex items-center min-w-0">
              <SlotHost slot="sidepanel.head.left" defaults={brand} />
            </div>
            <SlotHost slot="sidepanel.head.middle" />
            <span className="flex-1" />
            <SlotHost
              slot="sidepanel.head.right"
              defaults={
                <>
                  {props.onOpenSearch ? (
                    <IconButton
                      icon="search"
                      size={18}
                      color="var(--muted-fg)"
                      label={t("search.title")}
                      shortcut="Ctrl+Shift+F"
                      className="sidebar-search hover-accent"
                      onClick={props.onOpenSearch}
                    />
                  ) : null}
                  {closeButton}
                </>
              }
            />
          </div>
        }
      />
      <SlotHost
        slot="sidepanel.body"
        defaults={
          <div className="sidebar-body flex-1 min-h-0 overflow-y-auto">
            <div className="sidebar-top">
              {titleRow}
              <button
                type="button"
                aria-current={props.viewingFullText ? "true" : undefined}
                className={cn(
                  "sidebar-row sidebar-top-row fulltext-row",
                  props.viewingFullText && "active-node",
                )}
                onClick={props.onSelectFullText}
              >
                <Icon name="book" size={iconSize(28)} color="var(--muted-fg)" />
                <span className="flex-1">{t("sidebar.fulltext")}</span>
                {counts.loaded ? (
                  <span className="row-count">{t("sidebar.fulltextCount", { n: counts.total })}</span>
                ) : null}
              </button>
              {props.onOpenGoals ? (
                <button
                  type="button"
                  aria-haspopup="dialog"
                  className="sidebar-row sidebar-top-row goals-row"
                  onClick={props.onOpenGoals}
                >
                  <Icon name="goal" size={iconSize(28)} color="var(--muted-fg)" />
                  <span className="flex-1">{t("goals.open")}</span>
                </button>
              ) : null}
              {attachmentRows}
            </div>
            <div className="sidebar-chapters">
              <h2 className="sidebar-chapters-head flex items-center gap-2">
                <Icon name="outline" size={iconSize(28)} color="var(--muted-fg)" />
                <span id={chaptersHeadingId}>{t("sidebar.chapters")}</span>
              </h2>
              <ChapterTree
                labelledBy={chaptersHeadingId}
                chapters={chapters}
                paragraphsByChapter={paragraphsByChapter}
                counts={counts}
                ui={ui}
                actions={actions}
                selectedParagraphId={props.selectedParagraphId}
                viewingChapterId={props.viewingChapterId}
              />
              <CreateInput
                open={ui.newChapter !== null}
                text={ui.newChapter ?? ""}
                label={t("sidebar.newChapter")}
                creating={ui.creatingChapter}
                onOpen={actions.openNewChapter}
                onText={actions.setNewChapterText}
                onCreate={actions.createChapter}
                onLeave={actions.leaveNewChapter}
                onCancel={actions.closeNewChapter}
              />
            </div>
          </div>
        }
      />
      <SlotHost
        slot="sidepanel.foot"
        defaults={
          <div className="sidebar-foot flex items-center shrink-0">
            <SlotHost slot="sidepanel.foot.left" />
            <SlotHost slot="sidepanel.foot.middle" />
            <SlotHost slot="sidepanel.foot.right" />
          </div>
        }
      />
      <Dialog
        open={deletion !== null}
        title={t("common.delete")}
        onClose={actions.cancelDelete}
        returnFocus={treeRow}
      >
        <p style={{ margin: "8px 0 16px" }}>
          {deletion
            ? t(
                deletion.kind === "chapter"
                  ? "sidebar.deleteChapterConfirm"
                  : "sidebar.deleteParagraphConfirm",
                {
                  name: deletion.name,
                },
              )
            : null}
        </p>
        <div className="flex justify-end gap-2">
          <Button variant="ghost" size="sm" onClick={actions.cancelDelete}>
            {t("common.cancel")}
          </Button>
          <Button variant="destructive" size="sm" onClick={actions.confirmDelete}>
            {t("common.delete")}
          </Button>
        </div>
      </Dialog>
    </div>
  );
});
