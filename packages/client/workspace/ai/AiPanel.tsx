import { useCallback, useEffect, useId, useLayoutEffect, useMemo, useRef, useState } from "react";
import { flushSync } from "react-dom";
import { useStore } from "zustand";
import { useT } from "../../core/i18n/useT";
import { SlotHost } from "../../core/plugins/SlotHost";
import { ErrCode } from "../../core/rpc/errCodes";
import { useSettingsStore } from "../../core/settings/hooks";
import { launchSettings } from "../../core/settings/launchSettings";
import { loadStoredChoices } from "../../core/settings/settingsStore";
import { Button } from "../../core/ui/Button";
import { IconButton } from "../../core/ui/IconButton";
import { TabContextMenu, type TabMenuState } from "../../core/ui/TabContextMenu";
import { tabElementId } from "../../core/ui/TabStrip";
import { Textarea } from "../../core/ui/Textarea";
import {
  registerControls,
  setInput,
  setPlaceholder,
  useComposerStore,
} from "../../data/stores/ComposerStore";
import {
  loadConversations,
  loadTurns,
  selectAnswer,
  useConversationStore,
} from "../../data/stores/ConversationStore";
import type { Turn } from "../../data/types";
import { createAiRequests, errorFor, type RequestPlace } from "./aiRequests";
import { ConversationTabs } from "./ConversationTabs";
import { AiContextDialog } from "./AiContextDialog";
import { holdsReview, useConversationList } from "./earlierReviews";
import { EarlierReviewNote } from "./EarlierReviewNote";
import { subjectOf, type AiPanelProps } from "./subject";
import { StreamingBubble, TurnRow } from "./TurnRow";
import { useAutoReview } from "./useAutoReview";
import { useStickToBottom } from "./useStickToBottom";
import "./ai.css";

export type { AiPanelProps } from "./subject";

const NO_VERSIONS: NonNullable<AiPanelProps["versions"]> = [];
const NO_TURNS: Turn[] = [];
const INPUT_MAX_LENGTH = 50000;
// Failures the writer mends in the settings: the error offers to open them.
const SETUP_ERRORS: ReadonlySet<string> = new Set<string>([
  ErrCode.AiNoApiKey,
  ErrCode.AiNoModel,
  ErrCode.AiBadBaseUrl,
  ErrCode.AiUnauthorized,
]);

// The AI panel's view; its requests run in `aiRequests`, the page's review in `useAutoReview`.
export function AiPanel(props: AiPanelProps) {
  const { docId, currentContent, autoSubmit, onAutoSubmitDone } = props;
  const t = useT();
  const subject = subjectOf(props);
  const { parentId, type, noteKey } = subject;
  const draftId = props.draftId || undefined;
  const versions = props.versions ?? NO_VERSIONS;

  // Each piece is painted before the next one is read.
  const [requests] = useState(() => createAiRequests((update) => flushSync(update)));
  const requestState = useStore(requests.store);
  const { chosenId, streams, retrying, closing, streamThinkingOpen, announcement } = requestState;
  const ids = useId();
  const tabIds = `${ids}-conversations`;
  const bodyId = `${ids}-turns`;

  const stored = useConversationList(docId, parentId, type, draftId, versions);
  const turnsByConversation = useConversationStore((state) => state.turns);
  const input = useComposerStore((state) => state.input);

  const [openThinking, setOpenThinking] = useState<ReadonlySet<string>>(new Set());
  // Hidden thinking is hidden everywhere, answers kept from before included.
  const showThinking = useSettingsStore((state) => state.showThinking);
  useEffect(loadStoredChoices, []);
  const [menu, setMenu] = useState<TabMenuState | null>(null);
  // The conversation whose "what the AI reads" is open.
  const [contextOf, setContextOf] = useState<string | null>(null);
  const menuAnchor = useRef<HTMLElement | null>(null);

  const stick = useRef(true);
  const skipNextScroll = useRef(false);
  const endMarker = useRef<HTMLDivElement>(null);
  const scrollToBottom = useStickToBottom(endMarker, stick);

  const conversations = useMemo(
    () => (closing.size === 0 ? stored : stored.filter((conversation) => !closing.has(conversation.id))),
    [stored, closing],
  );
  const activeId =
    chosenId && conversations.some((conversation) => conversation.id === chosenId)
      ? chosenId
      : (conversations[0]?.id ?? null);
  const place: RequestPlace = { docId, subject, draftId, activeId };
  const placeRef = useRef(place);
  useLayoutEffect(() => {
    placeRef.current = place;
  });
  const turns = (activeId ? turnsByConversation[activeId] : undefined) ?? NO_TURNS;
  const shownError = errorFor(requestState, activeId);
  const error = shownError?.message ?? "";
  const errorCode = shownError?.code;
  const activeStream = activeId ? streams[activeId] : undefined;
  const activeStreaming = Boolean(activeStream?.streaming);

  // Following the subject.
  const lastSubject = useRef({ parentId, type });
  useEffect(() => {
    loadConversations(docId, parentId, type, draftId).catch(() => {});
    const before = lastSubject.current;
    if (before.parentId !== parentId || before.type !== type) {
      lastSubject.current = { parentId, type };
      requests.subjectChanged();
      skipNextScroll.current = true;
    }
  }, [requests, docId, parentId, type, draftId]);

  const lastDocId = useRef(docId);
  useEffect(() => {
    if (lastDocId.current === docId) return;
    lastDocId.current = docId;
    requests.documentChanged();
  }, [requests, docId]);

  useEffect(() => {
    if (activeId) loadTurns(docId, activeId).catch(() => {});
  }, [docId, activeId]);

  useEffect(() => () => requests.dispose(), [requests]);
  // A new answer is followed to the bottom.
  useEffect(
    () =>
      requests.onRequestStart(() => {
        stick.current = true;
      }),
    [requests],
  );

  useAutoReview(requests, { autoSubmit, currentContent, onAutoSubmitDone, place });

  const handleSend = () => requests.sendInput(placeRef.current);
  const handleAbort = () => {
    const convId = placeRef.current.activeId;
    if (convId) requests.stop(convId, false);
  };
  const closeConversation = (convId: string) => {
    const conversation = conversations.find((entry) => entry.id === convId);
    requests.close(placeRef.current, convId, conversation?.draftId || placeRef.current.draftId);
  };

  const placeholder =
    props.selection && subject.type === "paragraph_review"
      ? t("ai.reviewPlaceholder")
      : t("ai.questionPlaceholder");
  useEffect(() => {
    registerControls({ send: handleSend, abort: handleAbort });
  });
  useEffect(() => {
    setPlaceholder(placeholder);
  }, [placeholder]);

  // Automatic scrolling.
  const wasStreaming = useRef(activeStreaming);
  useLayoutEffect(() => {
    const streamEnded = wasStreaming.current && !activeStreaming;
    wasStreaming.current = activeStreaming;
    if (skipNextScroll.current) {
      skipNextScroll.current = false;
      return;
    }
    if (streamEnded || !stick.current) return;
    scrollToBottom();
  }, [turns, activeStream?.content, activeStream?.thinking, activeStreaming, scrollToBottom]);

  const retryingTurn =
    activeStreaming && activeId ? turns.find((turn) => retrying.has(turn.id))?.id : undefined;
  const streamThinking = showThinking ? (activeStream?.thinking ?? "") : "";
  const showBubble = activeStreaming && !retryingTurn && Boolean(activeStream?.content || streamThinking);

  // A stable hand for the memoised turns; it always retries in the latest place.
  const onRetry = useCallback((turnId: string) => requests.retry(placeRef.current, turnId), [requests]);
  const toggleStreamThinking = useCallback(() => requests.toggleStreamThinking(), [requests]);
  const toggleThinking = useCallback(
    (answerId: string) =>
      setOpenThinking((set) => {
        const next = new Set(set);
        if (!next.delete(answerId)) next.add(answerId);
        return next;
      }),
    [],
  );
  const onSelectAnswer = useCallback(
    (turn: Turn, index: number) => {
      selectAnswer(docId, turn.id, index).catch(() => {});
    },
    [docId],
  );

  const slotContext = { docId, activeConversationId: activeId, streaming: activeStreaming };
  const tabs =
    conversations.length > 0 ? (
      <ConversationTabs
        conversations={conversations}
        activeId={activeId}
        idBase={tabIds}
        panelId={bodyId}
        onActivate={requests.choose}
        onClose={closeConversation}
        onMenu={(state, anchor) => {
          menuAnchor.current = anchor;
          setMenu(state);
        }}
      />
    ) : null;

  return (
    <div className="ai-panel flex flex-col">
      <SlotHost
        slot="aipanel.head"
        ctx={slotContext}
        defaults={
          <div className="ai-panel-head flex items-end gap-2">
            <SlotHost slot="aipanel.head.left" ctx={slotContext} />
            <div className="flex-1 min-w-0">
              <SlotHost slot="aipanel.head.middle" ctx={slotContext} defaults={tabs} />
            </div>
            <SlotHost slot="aipanel.head.right" ctx={slotContext} />
          </div>
        }
      />
      <EarlierReviewNote
        conversation={conversations.find((conversation) => conversation.id === activeId)}
        draftId={draftId}
        versions={versions}
        onCheckRevision={
          activeId && !activeStreaming && holdsReview(turns)
            ? () => void requests.checkRevision(placeRef.current, activeId)
            : undefined
        }
      />
      {activeId && (
        <div className="ai-conversation-bar flex items-center">
          <span className="flex-1" />
          <button type="button" className="ai-context-open text-xs" onClick={() => setContextOf(activeId)}>
            {t("ai.whatTheAiReads")}
          </button>
        </div>
      )}
      <SlotHost
        slot="aipanel.body"
        ctx={slotContext}
        defaults={
          <div
            className="ai-panel-body"
            id={bodyId}
            // Focusable, so the keyboard can scroll a long answer.
            tabIndex={0}
            {...(tabs && activeId
              ? { role: "tabpanel", "aria-labelledby": tabElementId(tabIds, activeId) }
              : { role: "region", "aria-label": t("ai.label") })}
          >
            {error && (
              <div className="ai-error-box" role="alert">
                <div className="font-medium text-destructive">{t("ai.requestFailed")}</div>
                <div className="ai-error-text text-destructive">{error}</div>
                <div className="flex items-center gap-2 mt-2">
                  {errorCode && SETUP_ERRORS.has(errorCode) ? (
                    <Button variant="outline" size="sm" onClick={launchSettings}>
                      {t("common.openSettings")}
                    </Button>
                  ) : null}
                  <button
                    type="button"
                    className="ai-error-close text-xs underline"
                    onClick={() => requests.clearError(activeId)}
                  >
                    {` ${t("common.close")} `}
                  </button>
                </div>
              </div>
            )}
            {!activeId && turns.length === 0 && !error && (
              <div className="ai-empty">
                <div className="text-sm font-medium text-muted">{t("ai.assistant")}</div>
                <p className="ai-empty-hint text-sm text-muted">{t("ai.setupHint")}</p>
                <Button variant="outline" size="sm" onClick={launchSettings}>
                  {t("common.openSettings")}
                </Button>
              </div>
            )}
            {turns.map((turn) => (
              <TurnRow
                key={turn.id}
                turn={turn}
                noteText={t(noteKey)}
                retryStream={
                  retryingTurn === turn.id && activeStream
                    ? { content: activeStream.content, thinking: streamThinking }
                    : null
                }
                streamThinkingOpen={streamThinkingOpen}
                onToggleStreamThinking={toggleStreamThinking}
                openThinking={openThinking}
                onToggleThinking={toggleThinking}
                showThinking={showThinking}
                streaming={activeStreaming}
                onSelectAnswer={onSelectAnswer}
                onRetry={onRetry}
              />
            ))}
            {showBubble && activeStream && (
              <StreamingBubble
                content={activeStream.content}
                thinking={streamThinking}
                thinkingOpen={streamThinkingOpen}
                onToggleThinking={toggleStreamThinking}
              />
            )}
            <div ref={endMarker} className="ai-panel-end" />
          </div>
        }
      />
      <SlotHost
        slot="aipanel.foot"
        ctx={slotContext}
        defaults={
          <div className="ai-panel-foot flex gap-2">
            <SlotHost slot="aipanel.foot.left" ctx={slotContext} />
            <div className="flex-1 min-w-0">
              <SlotHost
                slot="aipanel.foot.middle"
                ctx={slotContext}
                defaults={
                  <Textarea
                    className="text-sm resize-none ai-panel-input"
                    label={t("ai.questionLabel")}
                    regionTarget
                    autoHeight
                    value={input}
                    onChange={setInput}
                    onEnter={handleSend}
                    disabled={activeStreaming}
                    maxLength={INPUT_MAX_LENGTH}
                    placeholder={placeholder}
                  />
                }
              />
            </div>
            <SlotHost
              slot="aipanel.foot.right"
              ctx={slotContext}
              defaults={
                <IconButton
                  className="btn btn-primary ai-send"
                  icon={activeStreaming ? "stop" : "send"}
                  size={18}
                  label={activeStreaming ? t("ai.stop") : t("ai.send")}
                  shortcut={activeStreaming ? undefined : "Enter"}
                  onClick={activeStreaming ? handleAbort : handleSend}
                />
              }
            />
          </div>
        }
      />
      {/* Said once when an answer starts and once when it ends, never per piece. */}
      <div className="sr-only" role="status" aria-live="polite">
        {announcement}
      </div>
      <AiContextDialog docId={docId} convId={contextOf} onClose={() => setContextOf(null)} />
      <TabContextMenu
        state={menu}
        total={conversations.length}
        noun={t("tabMenu.nounConversation")}
        anchor={menuAnchor}
        label={t("ai.conversations")}
        onChange={setMenu}
        onCloseRight={(index) =>
          conversations.slice(index + 1).forEach((entry) => closeConversation(entry.id))
        }
        onCloseOthers={(index) =>
          conversations.forEach((entry, position) => position !== index && closeConversation(entry.id))
        }
      />
    </div>
  );
}
