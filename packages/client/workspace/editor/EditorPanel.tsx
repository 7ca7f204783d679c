import { memo, useEffect, useId, useMemo, useRef, type KeyboardEvent } from "react";
import { useT } from "../../core/i18n/useT";
import { SlotHost } from "../../core/plugins/SlotHost";
import { Button } from "../../core/ui/Button";
import { cn } from "../../core/ui/cn";
import { isComposing } from "../../core/ui/focus";
import { Icon } from "../../core/ui/Icon";
import { ariaShortcuts, withShortcut } from "../../core/ui/IconButton";
import { tabElementId } from "../../core/ui/TabStrip";
import { Textarea } from "../../core/ui/Textarea";
import type { Version } from "../../data/draft/DraftManager";
import { versionLabels } from "../../data/draft/versionLabels";
import { closeComparison, openComparison, useCompareStore } from "../../data/stores/CompareStore";
import { startReview } from "../../data/stores/ReviewTriggerStore";
import { useIsMobile } from "../../data/view/useIsMobile";
import { Comparison } from "./compare/Comparison";
import { DraftTabs, orderVersions } from "./DraftTabs";
import { ReadOnlyText } from "./ReadOnlyText";
import "./editor.css";

export const PARAGRAPH_MAX_LENGTH = 100000;
export const ATTACHMENT_MAX_LENGTH = 200000;

export interface EditorPanelProps {
  isEditable: boolean;
  selectionContext: boolean;
  contentLoading: boolean;
  // The versions failed to load: the text stays closed until a retry loads them.
  versionsFailed?: boolean;
  onRetryVersions?: () => void;
  content: string;
  onChange: (text: string) => void;
  displayContent: string;
  editingAttachmentId: string | null;
  editingAttachmentName: string;
  activeDrafts: readonly Version[];
  activeCurrentDraftId: string;
  draftsHasMore: boolean;
  onExpandDrafts: () => void;
  onSelectDraft: (draft: Version) => void;
  onDeleteDraft: (draftId: string) => void;
  onDeleteDrafts: (draftIds: string[]) => void;
  dirty: boolean;
  saving: boolean;
  doSave: () => Promise<boolean>;
  viewTitle?: string;
  // The text field's name: what is being edited (a paragraph's name).
  textLabel?: string;
  // Each new value puts the caret in the text once it can be edited (a
  // paragraph just created opens for writing).
  focusRequest?: number;
}

const BUTTON_STYLE = { height: 38, padding: "0 24px" };
export const SAVE_SHORTCUT = "Ctrl+S";
export const REVIEW_SHORTCUT = "Ctrl+Enter";

function ReviewButton() {
  const t = useT();
  return (
    <Button
      variant="primary"
      style={BUTTON_STYLE}
      title={withShortcut(t("editor.reviewAndSave"), REVIEW_SHORTCUT)}
      aria-keyshortcuts={ariaShortcuts(REVIEW_SHORTCUT)}
      onClick={() => startReview()}
    >
      {t("editor.reviewAndSave")}
    </Button>
  );
}

// Ctrl+Enter anywhere in the editor panel asks for a review.
function isReviewKey(event: KeyboardEvent): boolean {
  return event.key === "Enter" && (event.ctrlKey || event.metaKey) && !isComposing(event.nativeEvent);
}

// The left pane of the editor: version tabs, the text, and save and review.
export const EditorPanel = memo(function EditorPanel(props: EditorPanelProps) {
  const t = useT();
  const mobile = useIsMobile();
  const { isEditable, selectionContext, contentLoading, editingAttachmentId, viewTitle } = props;
  const versionsFailed = isEditable && props.versionsFailed === true;
  const panel = useRef<HTMLDivElement>(null);
  const retried = useRef(false);
  const ids = useId();
  const tabIds = `${ids}-versions`;
  const panelId = `${ids}-text`;
  const textReady = isEditable && !contentLoading && !versionsFailed;

  // A focus asked for while the text still loads waits for it.
  const focusWanted = useRef(props.focusRequest ?? 0);
  const focusDone = useRef(props.focusRequest ?? 0);
  useEffect(() => {
    focusWanted.current = props.focusRequest ?? 0;
  }, [props.focusRequest]);
  useEffect(() => {
    if (!textReady || focusWanted.current === focusDone.current) return;
    focusDone.current = focusWanted.current;
    panel.current?.querySelector("textarea")?.focus();
  });

  // A comparison shows in place of the text while both its versions are this text's.
  const request = useCompareStore((state) => state.request);
  const { activeDrafts } = props;
  const compared = useMemo(() => {
    if (!request || !isEditable || versionsFailed) return null;
    const from = activeDrafts.find((draft) => draft.id === request.fromId);
    const to = activeDrafts.find((draft) => draft.id === request.toId);
    return from && to ? { from, to } : null;
  }, [request, isEditable, versionsFailed, activeDrafts]);
  const labels = useMemo(() => versionLabels(activeDrafts), [activeDrafts]);

  // A version of the comparison that is gone (deleted) ends it.
  useEffect(() => {
    if (request && isEditable && !contentLoading && !compared) closeComparison();
  }, [request, isEditable, contentLoading, compared]);

  // Back from a comparison, the keyboard returns where it came from, or to the
  // text; unless the writer has already moved it elsewhere.
  const shownRequest = useRef(request);
  useEffect(() => {
    const previous = shownRequest.current;
    shownRequest.current = compared ? request : null;
    if (!previous || compared) return;
    const focus = document.activeElement;
    if (focus && focus !== document.body && focus.isConnected) return;
    const back = previous.returnFocus?.isConnected ? previous.returnFocus : null;
    (back ?? panel.current?.querySelector("textarea"))?.focus();
  }, [request, compared]);

  // The retry button goes once the versions arrive: the text takes its focus.
  useEffect(() => {
    if (versionsFailed || !retried.current) return;
    retried.current = false;
    if (document.activeElement === document.body) panel.current?.querySelector("textarea")?.focus();
  }, [versionsFailed]);

  // Failed versions are not "no versions": no tab row claims so.
  const tabs = versionsFailed ? null : isEditable ? (
    <DraftTabs
      idBase={tabIds}
      panelId={panelId}
      drafts={props.activeDrafts}
      currentDraftId={props.activeCurrentDraftId}
      onSelect={props.onSelectDraft}
      onDelete={props.onDeleteDraft}
      onDeleteMany={props.onDeleteDrafts}
      hasMore={props.draftsHasMore}
      onExpand={props.onExpandDrafts}
      onCompare={(fromId, toId, tab) => openComparison({ fromId, toId, returnFocus: tab })}
    />
  ) : viewTitle ? (
    <div className="tab active view-title-tab">{viewTitle}</div>
  ) : null;

  const placeholder = versionsFailed
    ? ""
    : contentLoading
      ? t("common.loading")
      : editingAttachmentId
        ? t("editor.writeAttachment", { name: props.editingAttachmentName })
        : t("editor.startWriting");

  const body = compared ? (
    <Comparison
      from={compared.from}
      to={compared.to}
      labels={labels}
      currentId={props.activeCurrentDraftId}
      onMakeCurrent={(version) => {
        const draft = activeDrafts.find((held) => held.id === version.id);
        if (draft) props.onSelectDraft(draft);
      }}
      onClose={closeComparison}
    />
  ) : !selectionContext ? (
    <div className="text-sm font-medium text-muted" style={{ textAlign: "center", paddingTop: 100 }}>
      {t("editor.writingArea")}
    </div>
  ) : isEditable ? (
    <Textarea
      className="text-base editor-textarea"
      label={props.textLabel || t("editor.text")}
      regionTarget
      value={props.content}
      onChange={props.onChange}
      disabled={contentLoading || versionsFailed}
      placeholder={placeholder}
      autoHeight={mobile}
      maxLength={editingAttachmentId ? ATTACHMENT_MAX_LENGTH : PARAGRAPH_MAX_LENGTH}
      style={{ border: "1px solid var(--border)", ...(mobile ? null : { height: "100%" }) }}
    />
  ) : (
    // Focusable, so the keyboard can scroll a long read-only text.
    <div
      className="editor-readonly text-sm text-muted whitespace-pre-wrap"
      tabIndex={0}
      role="document"
      aria-label={viewTitle || t("editor.text")}
      data-f6-target=""
    >
      <ReadOnlyText text={props.displayContent || t("common.empty")} />
    </div>
  );

  const failure = versionsFailed ? (
    <div className="editor-load-failed flex items-center gap-2 shrink-0" role="alert">
      <Icon name="warn" size={18} color="var(--destructive)" />
      <span className="flex-1 min-w-0 text-sm">{t("editor.versionsFailed")}</span>
      <Button
        variant="outline"
        size="sm"
        disabled={contentLoading}
        onClick={() => {
          retried.current = true;
          props.onRetryVersions?.();
        }}
      >
        {contentLoading ? t("common.loading") : t("common.retry")}
      </Button>
    </div>
  ) : null;

  return (
    <div
      ref={panel}
      className={cn("editor-panel flex flex-col", !mobile && "flex-1 min-h-0")}
      onKeyDown={(event) => {
        // A comparison offers no review, as it shows no review button.
        if (!isReviewKey(event) || !selectionContext || compared) return;
        event.preventDefault();
        startReview();
      }}
    >
      <SlotHost
        slot="editorpanel.head"
        defaults={
          <div className="editor-tab-row flex items-end gap-2 shrink-0">
            <SlotHost slot="editorpanel.head.left" />
            <div className="flex-1 min-w-0">
              <SlotHost slot="editorpanel.head.middle" defaults={tabs} />
            </div>
            <SlotHost slot="editorpanel.head.right" />
          </div>
        }
      />
      {failure}
      <SlotHost
        slot="editorpanel.body"
        defaults={
          <div
            className={mobile ? "editor-body-mobile" : "editor-body flex-1 min-h-0"}
            // The versions' tabs control the text below them.
            {...(tabs && isEditable && props.activeDrafts.length > 0
              ? { role: "tabpanel", id: panelId, "aria-labelledby": selectedTabId(props, tabIds) }
              : null)}
          >
            {body}
          </div>
        }
      />
      {selectionContext && !compared ? (
        <SlotHost
          slot="editorpanel.foot"
          defaults={
            <div className="editor-foot flex items-center gap-2 shrink-0">
              <div className="flex-1 min-w-0">
                <SlotHost slot="editorpanel.foot.left" />
              </div>
              <SlotHost slot="editorpanel.foot.middle" />
              <span className="flex-1" />
              <SlotHost
                slot="editorpanel.foot.right"
                defaults={
                  <div className="flex items-center gap-2">
                    {isEditable ? (
                      <Button
                        variant="outline"
                        style={BUTTON_STYLE}
                        title={withShortcut(t("common.save"), SAVE_SHORTCUT)}
                        aria-keyshortcuts={ariaShortcuts(SAVE_SHORTCUT)}
                        disabled={!props.dirty || props.saving}
                        onClick={() => void props.doSave()}
                      >
                        {t("common.save")}
                      </Button>
                    ) : null}
                    <SlotHost slot="review-button" defaults={<ReviewButton />} />
                  </div>
                }
              />
            </div>
          }
        />
      ) : null}
    </div>
  );
});

// The tab of the version shown: the current one, else the newest.
function selectedTabId(props: EditorPanelProps, idBase: string): string {
  const current = props.activeDrafts.find((draft) => draft.id === props.activeCurrentDraftId);
  const shown = current ?? orderVersions(props.activeDrafts)[0];
  return tabElementId(idBase, shown?.id ?? "");
}
