import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { flushSync } from "react-dom";
import { t as translate } from "../../core/i18n/t";
import { useT } from "../../core/i18n/useT";
import { SlotHost } from "../../core/plugins/SlotHost";
import { Icon } from "../../core/ui/Icon";
import { TabContextMenu, type TabMenuState } from "../../core/ui/TabContextMenu";
import { Textarea } from "../../core/ui/Textarea";
import { showErrorToast } from "../../core/ui/toast";
import { eventBus } from "../../data/eventBus";
import {
  registerControls,
  setInput,
  setPlaceholder,
  ComposerStore,
  useComposerStore,
} from "../../data/stores/ComposerStore";
import {
  ConversationStore,
  createConversation,
  createTurn,
  deleteConversation,
  loadConversations,
  loadTurns,
  selectAnswer,
  targetKey,
  useConversationStore,
} from "../../data/stores/ConversationStore";
import { consumeFocus } from "../../data/stores/ReviewTriggerStore";
import type { Conversation, Turn } from "../../data/types";
import { ConversationTabs } from "./ConversationTabs";
import { cancelAiResponse, streamAiResponse, type ChatMessage } from "./streamAiResponse";
import { newMessageHistory, retryHistory, subjectOf, type AiPanelProps } from "./subject";
import { StreamingBubble, TurnRow } from "./TurnRow";
import { useStickToBottom } from "./useStickToBottom";
import "./ai.css";

export type { AiPanelProps } from "./subject";

interface StreamState {
  requestId: number;
  streaming: boolean;
  content: string;
  thinking: string;
}

interface InFlight {
  requestId: number;
  controller: AbortController;
  docId: string;
  turnId: string;
  // The server's "ai.cancel" reply: the turns are read again only after it.
  cancelled?: Promise<void>;
}

interface SendOptions {
  question: string;
  hidden: boolean;
  target?: string;
  focus?: unknown;
  review: boolean;
}

const NO_CONVERSATIONS: Conversation[] = [];
const NO_TURNS: Turn[] = [];
const INPUT_MAX_LENGTH = 50000;

let nextRequestId = 1;

class Cancelled extends Error {
  constructor() {
    super("cancelled");
    this.name = "Cancelled";
  }
}

function failureText(error: unknown): string {
  if (error instanceof Error) return error.message || translate("error.aiRequest");
  return translate("ai.requestFailed");
}

export function AiPanel(props: AiPanelProps) {
  const { docId, currentContent, autoSubmit, onAutoSubmitDone } = props;
  const t = useT();
  const subject = subjectOf(props);
  const { parentId, type, reviewType, noteKey, chapterId } = subject;
  const draftId = props.draftId || undefined;
  const listKey = targetKey(parentId, draftId);

  const stored = useConversationStore((state) => state.conversations[listKey]) ?? NO_CONVERSATIONS;
  const turnsByConversation = useConversationStore((state) => state.turns);
  const input = useComposerStore((state) => state.input);

  // The conversation the writer chose; when it is gone from the list the first one shows.
  const [chosenId, setActiveId] = useState<string | null>(null);
  const [streams, setStreams] = useState<Record<string, StreamState>>({});
  const [retrying, setRetrying] = useState<ReadonlySet<string>>(new Set());
  const [error, setError] = useState("");
  const [streamThinkingOpen, setStreamThinkingOpen] = useState(false);
  const [openThinking, setOpenThinking] = useState<ReadonlySet<string>>(new Set());
  const [closing, setClosing] = useState<ReadonlySet<string>>(new Set());
  const [menu, setMenu] = useState<TabMenuState | null>(null);

  const inflight = useRef(new Map<string, InFlight>());
  const stick = useRef(true);
  const skipNextScroll = useRef(false);
  const autoRunning = useRef(false);
  const endMarker = useRef<HTMLDivElement>(null);
  const scrollToBottom = useStickToBottom(endMarker, stick);

  // Conversations being closed leave the tabs at once, before the server confirms.
  const conversations = useMemo(
    () => (closing.size === 0 ? stored : stored.filter((conversation) => !closing.has(conversation.id))),
    [stored, closing],
  );
  const activeId =
    chosenId && conversations.some((conversation) => conversation.id === chosenId)
      ? chosenId
      : (conversations[0]?.id ?? null);
  const activeRef = useRef(activeId);
  useLayoutEffect(() => {
    activeRef.current = activeId;
  });
  const turns = (activeId ? turnsByConversation[activeId] : undefined) ?? NO_TURNS;
  const activeStream = activeId ? streams[activeId] : undefined;
  const activeStreaming = Boolean(activeStream?.streaming);

  // Following the subject.
  const lastSubject = useRef({ parentId, type });
  useEffect(() => {
    loadConversations(docId, parentId, type, draftId).catch(() => {});
    const before = lastSubject.current;
    if (before.parentId !== parentId || before.type !== type) {
      lastSubject.current = { parentId, type };
      setActiveId(null);
      setError("");
      skipNextScroll.current = true;
    }
  }, [docId, parentId, type, draftId]);

  const lastDocId = useRef(docId);
  useEffect(() => {
    if (lastDocId.current === docId) return;
    lastDocId.current = docId;
    setStreams({});
  }, [docId]);

  useEffect(() => {
    if (activeId) loadTurns(docId, activeId).catch(() => {});
  }, [docId, activeId]);

  // The panel going away takes its requests with it; the server keeps what arrived.
  useEffect(() => {
    const requests = inflight.current;
    return () => {
      for (const entry of requests.values()) entry.controller.abort();
      requests.clear();
    };
  }, []);

  const updateStream = useCallback((convId: string, requestId: number, change: Partial<StreamState>) => {
    setStreams((table) => {
      const current = table[convId];
      if (current && current.requestId !== requestId) return table;
      const base: StreamState = current ?? { requestId, streaming: false, content: "", thinking: "" };
      return { ...table, [convId]: { ...base, ...change } };
    });
  }, []);

  // One procedure for a new message and for another answer to a turn.
  const runRequest = async (
    prepare: () => Promise<{
      convId: string;
      turnId: string;
      messages: ChatMessage[];
      answerId?: string;
    } | null>,
    options: { focus?: unknown; review: boolean; retryTurnId?: string },
  ) => {
    setError("");
    setStreamThinkingOpen(false);
    const requestDocId = docId;
    let convId: string | undefined;
    let turnId = "";
    let entry: InFlight | undefined;
    let threw = false;
    try {
      const prepared = await prepare();
      if (!prepared) return;
      convId = prepared.convId;
      turnId = prepared.turnId;
      if (inflight.current.has(convId)) return;
      entry = {
        requestId: nextRequestId++,
        controller: new AbortController(),
        docId: requestDocId,
        turnId,
      };
      inflight.current.set(convId, entry);
      if (options.retryTurnId) {
        const retried = options.retryTurnId;
        setRetrying((set) => new Set(set).add(retried));
      }
      const requestId = entry.requestId;
      const target = convId;
      setStreams((table) => ({
        ...table,
        [target]: { requestId, streaming: true, content: "", thinking: "" },
      }));
      stick.current = true;
      await streamAiResponse(
        {
          docId: requestDocId,
          convId,
          turnId,
          ...(prepared.answerId ? { answerId: prepared.answerId } : {}),
          messages: prepared.messages,
          reviewType,
          ...(options.focus !== undefined && options.focus !== null ? { reviewFocus: options.focus } : {}),
        },
        {
          // Painted before the next piece is read.
          onThinking: (thinking) => flushSync(() => updateStream(target, requestId, { thinking })),
          onContent: (content) => flushSync(() => updateStream(target, requestId, { content })),
          onError: (message) => setError(message),
        },
        entry.controller.signal,
      );
      if (entry.controller.signal.aborted) throw new Cancelled();
    } catch (failure) {
      threw = true;
      if (!(failure instanceof Cancelled)) setError(failureText(failure));
    } finally {
      if (convId && entry) {
        const target = convId;
        const own = entry;
        await own.cancelled;
        await loadTurns(requestDocId, target).catch(() => {});
        if (inflight.current.get(target) === own) inflight.current.delete(target);
        updateStream(target, own.requestId, { streaming: false });
        if (options.retryTurnId) {
          const retried = options.retryTurnId;
          setRetrying((set) => {
            const next = new Set(set);
            next.delete(retried);
            return next;
          });
        }
      } else if (convId) {
        await loadTurns(requestDocId, convId).catch(() => {});
      }
      if (options.review) {
        eventBus.emit(threw ? "review:failed" : "review:completed", {
          turnId,
          focus: options.focus ?? null,
        });
      }
    }
  };

  const sendMessage = (options: SendOptions) => {
    if (options.question.trim() === "") return Promise.resolve();
    const target = options.target ?? activeRef.current ?? undefined;
    if (target && inflight.current.has(target)) return Promise.resolve();
    return runRequest(
      async () => {
        let convId = target;
        if (!convId) {
          const conversation = await createConversation(docId, type, parentId, draftId, chapterId);
          convId = conversation.id;
          setActiveId(convId);
        }
        const before = ConversationStore.getState().turns[convId] ?? [];
        const turn = await createTurn(
          docId,
          convId,
          options.question,
          undefined,
          options.hidden ? false : undefined,
        );
        return { convId, turnId: turn.id, messages: newMessageHistory(before, options.question) };
      },
      { focus: options.focus, review: options.review },
    );
  };

  const handleRetry = (turnId: string) => {
    const convId = activeRef.current;
    if (!convId || inflight.current.has(convId)) return;
    const list = ConversationStore.getState().turns[convId] ?? [];
    const turn = list.find((entry) => entry.id === turnId);
    if (!turn) return;
    void runRequest(
      async () => ({
        convId,
        turnId,
        answerId: turn.answers[turn.currentAnswerIndex]?.id,
        messages: retryHistory(list, turn),
      }),
      { review: false, retryTurnId: turnId },
    );
  };

  const stopRequest = (convId: string, dropStream: boolean) => {
    const entry = inflight.current.get(convId);
    if (!entry) return;
    entry.cancelled = cancelAiResponse(entry.docId, convId, entry.turnId);
    entry.controller.abort();
    inflight.current.delete(convId);
    setStreams((table) => {
      if (!table[convId]) return table;
      if (dropStream) {
        const copy = { ...table };
        delete copy[convId];
        return copy;
      }
      return { ...table, [convId]: { ...table[convId], streaming: false } };
    });
  };

  const handleAbort = () => {
    if (activeRef.current) stopRequest(activeRef.current, false);
  };

  const handleSend = () => {
    const text = ComposerStore.getState().input.trim();
    const convId = activeRef.current;
    if (!text || (convId && inflight.current.has(convId))) return;
    setError("");
    setInput("");
    void sendMessage({ question: text, hidden: false, review: false });
  };

  const closeConversation = (convId: string) => {
    stopRequest(convId, true);
    if (activeRef.current === convId) setActiveId(null);
    setClosing((set) => new Set(set).add(convId));
    deleteConversation(docId, parentId, convId, draftId)
      .catch(() => {})
      .finally(() =>
        setClosing((set) => {
          const next = new Set(set);
          next.delete(convId);
          return next;
        }),
      );
  };

  // The review the page asks for: every review opens a new conversation.
  useEffect(() => {
    if (!autoSubmit) {
      autoRunning.current = false;
      return;
    }
    if (autoRunning.current) return;
    if (currentContent.trim() === "") {
      eventBus.emit("review:failed", {});
      onAutoSubmitDone();
      return;
    }
    autoRunning.current = true;
    const question = translate("ai.reviewRequest");
    const focus = consumeFocus() ?? undefined;
    void (async () => {
      try {
        const conversation = await createConversation(docId, type, parentId, draftId, chapterId);
        setActiveId(conversation.id);
        await sendMessage({ question, hidden: true, target: conversation.id, focus, review: true });
      } catch (failure) {
        console.error("[AiPanel] auto submit failed", failure);
        showErrorToast(translate("error.aiRequest"));
      } finally {
        autoRunning.current = false;
        onAutoSubmitDone();
      }
    })();
    // Only the flag starts a run; the rest is read as it stands then.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [autoSubmit]);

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
  const showBubble =
    activeStreaming && !retryingTurn && Boolean(activeStream?.content || activeStream?.thinking);

  // A stable hand for the memoised turns; it always runs the latest procedure.
  const retryRef = useRef(handleRetry);
  useLayoutEffect(() => {
    retryRef.current = handleRetry;
  });
  const onRetry = useCallback((turnId: string) => retryRef.current(turnId), []);

  const toggleStreamThinking = useCallback(() => setStreamThinkingOpen((open) => !open), []);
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
        onActivate={setActiveId}
        onClose={closeConversation}
        onMenu={setMenu}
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
      <SlotHost
        slot="aipanel.body"
        ctx={slotContext}
        defaults={
          <div className="ai-panel-body">
            {error && (
              <div className="ai-error-box">
                <div className="font-medium text-destructive">{t("ai.requestFailed")}</div>
                <div className="ai-error-text text-destructive">{error}</div>
                <button
                  type="button"
                  className="ai-error-close text-xs underline"
                  onClick={() => setError("")}
                >
                  {` ${t("common.close")} `}
                </button>
              </div>
            )}
            {!activeId && turns.length === 0 && !error && (
              <div className="ai-empty text-sm font-medium text-muted">{t("ai.assistant")}</div>
            )}
            {turns.map((turn) => (
              <TurnRow
                key={turn.id}
                turn={turn}
                noteText={t(noteKey)}
                retryStream={
                  retryingTurn === turn.id && activeStream
                    ? { content: activeStream.content, thinking: activeStream.thinking }
                    : null
                }
                streamThinkingOpen={streamThinkingOpen}
                onToggleStreamThinking={toggleStreamThinking}
                openThinking={openThinking}
                onToggleThinking={toggleThinking}
                streaming={activeStreaming}
                onSelectAnswer={onSelectAnswer}
                onRetry={onRetry}
              />
            ))}
            {showBubble && activeStream && (
              <StreamingBubble
                content={activeStream.content}
                thinking={activeStream.thinking}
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
                <button
                  type="button"
                  className="btn btn-primary ai-send"
                  aria-label={activeStreaming ? "stop" : "send"}
                  onClick={activeStreaming ? handleAbort : handleSend}
                >
                  <Icon name={activeStreaming ? "stop" : "send"} size={18} />
                </button>
              }
            />
          </div>
        }
      />
      <TabContextMenu
        state={menu}
        total={conversations.length}
        noun={t("tabMenu.nounConversation")}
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
