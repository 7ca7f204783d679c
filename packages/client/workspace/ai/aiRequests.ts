import { createStore } from "zustand/vanilla";
import { t } from "../../core/i18n/t";
import { errCodeOf } from "../../core/rpc/rpc";
import { eventBus } from "../../data/eventBus";
import { ComposerStore, setInput } from "../../data/stores/ComposerStore";
import {
  ConversationStore,
  createConversation,
  createTurn,
  deleteConversation,
  loadTurns,
} from "../../data/stores/ConversationStore";
import { cancelAiResponse, checkAiConfig, streamAiResponse, type ChatMessage } from "./streamAiResponse";
import { newMessageHistory, retryHistory, type AiSubject } from "./subject";

// What one conversation's running answer has brought so far.
export interface StreamState {
  requestId: number;
  streaming: boolean;
  content: string;
  thinking: string;
}

export interface AiRequestsState {
  // The conversation the writer chose; when it is gone from the list the view shows the first one.
  chosenId: string | null;
  // By conversation id.
  streams: Record<string, StreamState>;
  // Turns being answered again.
  retrying: ReadonlySet<string>;
  // Conversations being closed leave the tabs at once, before the server confirms.
  closing: ReadonlySet<string>;
  // By conversation id; NO_CONVERSATION for a failure before one was made.
  errors: Readonly<Record<string, RequestError>>;
  streamThinkingOpen: boolean;
  // What the panel's live region says: an answer began, or ended.
  announcement: string;
}

export interface RequestError {
  message: string;
  // The server's name for the failure, when it gave one.
  code?: string;
}

// The key of a failure that came before any conversation was made (the
// settings name no usable service, the conversation could not be created).
export const NO_CONVERSATION = "";

// The failure to show with a conversation: its own, else one that came before
// any conversation. A failure in the background stays with its conversation.
export function errorFor(state: AiRequestsState, convId: string | null): RequestError | undefined {
  return (convId ? state.errors[convId] : undefined) ?? state.errors[NO_CONVERSATION];
}

// Where a request goes, read from the panel at the moment of the call.
export interface RequestPlace {
  docId: string;
  subject: AiSubject;
  draftId?: string;
  activeId: string | null;
}

export interface SendOptions {
  question: string;
  hidden: boolean;
  target?: string;
  focus?: unknown;
  review: boolean;
  // Asks whether the revision since the conversation's version answered its review.
  revisionCheck?: boolean;
}

interface InFlight {
  requestId: number;
  controller: AbortController;
  docId: string;
  turnId: string;
  // The server's "ai.cancel" reply: the turns are read again only after it.
  cancelled?: Promise<void>;
}

interface PreparedRequest {
  convId: string;
  turnId: string;
  messages: ChatMessage[];
  answerId?: string;
}

interface RequestOptions {
  focus?: unknown;
  review: boolean;
  retryTurnId?: string;
}

// Runs `update` so that what it changes is painted before the next piece is read.
export type Painter = (update: () => void) => void;

class Cancelled extends Error {
  constructor() {
    super("cancelled");
    this.name = "Cancelled";
  }
}

function failureText(error: unknown): string {
  if (error instanceof Error) return error.message || t("error.aiRequest");
  return t("ai.requestFailed");
}

function withItem<T>(set: ReadonlySet<T>, item: T): ReadonlySet<T> {
  return new Set(set).add(item);
}

function withoutItem<T>(set: ReadonlySet<T>, item: T): ReadonlySet<T> {
  const next = new Set(set);
  next.delete(item);
  return next;
}

// The AI panel's requests: at most one running answer per conversation, each
// with its own id so that the end of a stopped request never touches the one
// started after it. Plain TypeScript; the panel reads `store` through a hook.
export function createAiRequests(paint: Painter = (update) => update()) {
  const store = createStore<AiRequestsState>()(() => ({
    chosenId: null,
    streams: {},
    retrying: new Set(),
    closing: new Set(),
    errors: {},
    streamThinkingOpen: false,
    announcement: "",
  }));
  const inflight = new Map<string, InFlight>();
  const startListeners = new Set<() => void>();
  let nextRequestId = 1;

  const updateStream = (convId: string, requestId: number, change: Partial<StreamState>) => {
    const { streams } = store.getState();
    const current = streams[convId];
    if (current && current.requestId !== requestId) return;
    const base: StreamState = current ?? { requestId, streaming: false, content: "", thinking: "" };
    store.setState({ streams: { ...streams, [convId]: { ...base, ...change } } });
  };

  const setError = (key: string, message: string, code?: string) =>
    store.setState({ errors: { ...store.getState().errors, [key]: { message, code } } });

  const clearErrors = (...keys: string[]) => {
    const errors = { ...store.getState().errors };
    for (const key of keys) delete errors[key];
    store.setState({ errors });
  };

  // One procedure for a new message and for another answer to a turn.
  const runRequest = async (
    place: RequestPlace,
    prepare: () => Promise<PreparedRequest | null>,
    options: RequestOptions,
  ) => {
    clearErrors(NO_CONVERSATION, ...(place.activeId ? [place.activeId] : []));
    store.setState({ streamThinkingOpen: false });
    const { docId } = place;
    let convId: string | undefined;
    let turnId = "";
    let entry: InFlight | undefined;
    let threw = false;
    try {
      const prepared = await prepare();
      if (!prepared) return;
      convId = prepared.convId;
      turnId = prepared.turnId;
      if (inflight.has(convId)) return;
      clearErrors(convId);
      entry = { requestId: nextRequestId++, controller: new AbortController(), docId, turnId };
      inflight.set(convId, entry);
      const { retrying, streams } = store.getState();
      const requestId = entry.requestId;
      const target = convId;
      store.setState({
        retrying: options.retryTurnId ? withItem(retrying, options.retryTurnId) : retrying,
        streams: { ...streams, [target]: { requestId, streaming: true, content: "", thinking: "" } },
        announcement: t("ai.answerStarted"),
      });
      for (const listener of startListeners) listener();
      await streamAiResponse(
        {
          docId,
          convId,
          turnId,
          ...(prepared.answerId ? { answerId: prepared.answerId } : {}),
          messages: prepared.messages,
          reviewType: place.subject.reviewType,
          ...(options.focus !== undefined && options.focus !== null ? { reviewFocus: options.focus } : {}),
        },
        {
          onThinking: (thinking) => paint(() => updateStream(target, requestId, { thinking })),
          onContent: (content) => paint(() => updateStream(target, requestId, { content })),
          onError: (message, code) => setError(target, message, code),
        },
        entry.controller.signal,
      );
      if (entry.controller.signal.aborted) throw new Cancelled();
    } catch (failure) {
      threw = true;
      if (!(failure instanceof Cancelled)) {
        setError(convId ?? NO_CONVERSATION, failureText(failure), errCodeOf(failure));
      }
    } finally {
      if (convId && entry) {
        const target = convId;
        const own = entry;
        await own.cancelled;
        await loadTurns(docId, target).catch(() => {});
        if (inflight.get(target) === own) inflight.delete(target);
        updateStream(target, own.requestId, { streaming: false });
        if (options.retryTurnId) {
          store.setState({ retrying: withoutItem(store.getState().retrying, options.retryTurnId) });
        }
        // A failure speaks through the error box instead.
        if (!store.getState().errors[target]) store.setState({ announcement: t("ai.answerDone") });
      } else if (convId) {
        await loadTurns(docId, convId).catch(() => {});
      }
      if (options.review) {
        eventBus.emit(threw ? "review:failed" : "review:completed", { turnId, focus: options.focus ?? null });
      }
    }
  };

  // False, with the reason in the error box, when no answer could come: no
  // conversation is made that could only stay empty.
  const configReady = async (): Promise<boolean> => {
    try {
      await checkAiConfig();
      return true;
    } catch (failure) {
      setError(NO_CONVERSATION, failureText(failure), errCodeOf(failure));
      return false;
    }
  };

  // A new conversation about the subject, shown at once.
  const openConversation = async ({ docId, subject, draftId }: RequestPlace): Promise<string> => {
    const conversation = await createConversation(
      docId,
      subject.type,
      subject.parentId,
      draftId,
      subject.chapterId,
    );
    store.setState({ chosenId: conversation.id });
    return conversation.id;
  };

  const isRunning = (convId: string | null | undefined): boolean => Boolean(convId && inflight.has(convId));

  const sendMessage = (place: RequestPlace, options: SendOptions): Promise<void> => {
    if (options.question.trim() === "") return Promise.resolve();
    const target = options.target ?? place.activeId ?? undefined;
    if (isRunning(target)) return Promise.resolve();
    const { docId } = place;
    return runRequest(
      place,
      async () => {
        if (!target && !(await configReady())) return null;
        const convId = target ?? (await openConversation(place));
        // A follow-up goes with its history: wait for turns still loading.
        if (target && !ConversationStore.getState().turns[convId]) await loadTurns(docId, convId);
        const before = ConversationStore.getState().turns[convId] ?? [];
        const turn = await createTurn(
          docId,
          convId,
          options.question,
          undefined,
          options.hidden ? false : undefined,
          options.revisionCheck,
        );
        return { convId, turnId: turn.id, messages: newMessageHistory(before, options.question) };
      },
      { focus: options.focus, review: options.review },
    );
  };

  // Stops a running answer; the server keeps what arrived. `dropStream` also
  // forgets what the panel received (the conversation is going away).
  const stop = (convId: string, dropStream: boolean) => {
    const entry = inflight.get(convId);
    if (!entry) return;
    entry.cancelled = cancelAiResponse(entry.docId, convId, entry.turnId);
    entry.controller.abort();
    inflight.delete(convId);
    const { streams } = store.getState();
    if (!streams[convId]) return;
    if (dropStream) {
      const rest = { ...streams };
      delete rest[convId];
      store.setState({ streams: rest });
      return;
    }
    store.setState({ streams: { ...streams, [convId]: { ...streams[convId], streaming: false } } });
  };

  return {
    store,
    isRunning,
    sendMessage,
    stop,

    // The typed question of the composer, sent to the active conversation.
    sendInput(place: RequestPlace): void {
      const text = ComposerStore.getState().input.trim();
      if (!text || isRunning(place.activeId)) return;
      clearErrors(NO_CONVERSATION, ...(place.activeId ? [place.activeId] : []));
      setInput("");
      void sendMessage(place, { question: text, hidden: false, review: false });
    },

    // Another answer to a turn of the active conversation.
    retry(place: RequestPlace, turnId: string): void {
      const convId = place.activeId;
      if (!convId || isRunning(convId)) return;
      const list = ConversationStore.getState().turns[convId] ?? [];
      const turn = list.find((entry) => entry.id === turnId);
      if (!turn) return;
      void runRequest(
        place,
        async () => ({
          convId,
          turnId,
          answerId: turn.answers[turn.currentAnswerIndex]?.id,
          messages: retryHistory(list, turn),
        }),
        { review: false, retryTurnId: turnId },
      );
    },

    // A review in a new conversation of its own; rejects only when that conversation cannot be made.
    async review(place: RequestPlace, focus: unknown): Promise<void> {
      clearErrors(NO_CONVERSATION);
      if (!(await configReady())) {
        eventBus.emit("review:failed", { turnId: "", focus: focus ?? null });
        return;
      }
      const target = await openConversation(place);
      await sendMessage(place, {
        question: t("ai.reviewRequest"),
        hidden: true,
        target,
        focus,
        review: true,
      });
    },

    // A follow-up in `convId` asking whether the text as it stands now answered
    // its review; the server gives the model both versions and the review.
    checkRevision(place: RequestPlace, convId: string): Promise<void> {
      return sendMessage(place, {
        question: t("ai.revisionCheckRequest"),
        hidden: true,
        target: convId,
        review: false,
        revisionCheck: true,
      });
    },

    // `draftId`: the version the conversation is about, when not the shown one.
    close(place: RequestPlace, convId: string, draftId = place.draftId): void {
      stop(convId, true);
      const { chosenId, closing } = store.getState();
      store.setState({
        chosenId: place.activeId === convId ? null : chosenId,
        closing: withItem(closing, convId),
      });
      deleteConversation(place.docId, place.subject.parentId, convId, draftId)
        .catch(() => {})
        .finally(() => store.setState({ closing: withoutItem(store.getState().closing, convId) }));
    },

    // `listener` runs whenever a request starts streaming; gives the unsubscribe.
    onRequestStart(listener: () => void): () => void {
      startListeners.add(listener);
      return () => startListeners.delete(listener);
    },

    choose(convId: string | null): void {
      store.setState({ chosenId: convId });
    },

    // The close link of the error shown with `convId`.
    clearError(convId: string | null): void {
      clearErrors(NO_CONVERSATION, ...(convId ? [convId] : []));
    },

    toggleStreamThinking(): void {
      store.setState({ streamThinkingOpen: !store.getState().streamThinkingOpen });
    },

    // A new subject starts from its first conversation, without the old error.
    // Failures of conversations stay with them; one from before any
    // conversation belonged to the old subject.
    subjectChanged(): void {
      store.setState({ chosenId: null });
      clearErrors(NO_CONVERSATION);
    },

    documentChanged(): void {
      store.setState({ streams: {} });
    },

    // The panel going away takes its requests with it; the server keeps what arrived.
    dispose(): void {
      for (const entry of inflight.values()) entry.controller.abort();
      inflight.clear();
    },
  };
}

export type AiRequests = ReturnType<typeof createAiRequests>;
