import { t } from "../../core/i18n/t";
import { eventBus } from "../../data/eventBus";
import { RpcError } from "../../core/rpc/rpc";
import { ComposerStore } from "../../data/stores/ComposerStore";
import { ConversationStore } from "../../data/stores/ConversationStore";
import type { Turn } from "../../data/types";
import { fakeRpc } from "../../test/fakeRpc";
import { createAiRequests, errorFor, type AiRequests, type RequestPlace } from "./aiRequests";
import type { AiChatRequest, AiStreamCallbacks } from "./streamAiResponse";
import { subjectOf } from "./subject";

vi.mock("../../core/rpc/rpc", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  rpc: (action: string, payload?: object) => fakeRpc.rpc(action, payload),
}));

// Each streamed answer waits until the test ends it; a cancelled one ends at
// once with nothing reported, as the real call does.
interface StreamCall {
  request: AiChatRequest;
  callbacks: AiStreamCallbacks;
  end: () => void;
}
// The server's reply to a stop comes at once, or when the test releases it.
const streamed = vi.hoisted(() => ({
  calls: [] as StreamCall[],
  cancels: [] as unknown[][],
  holdCancels: false,
  releaseCancels: () => {},
}));
vi.mock("./streamAiResponse", async () => ({
  checkAiConfig: async () => {
    const { fakeRpc: calls } = await import("../../test/fakeRpc");
    await calls.rpc("ai.checkConfig");
  },
  streamAiResponse: (request: AiChatRequest, callbacks: AiStreamCallbacks, signal: AbortSignal) =>
    new Promise((resolve) => {
      const end = () => resolve({ content: "", thinking: "" });
      streamed.calls.push({ request, callbacks, end });
      signal.addEventListener("abort", end);
    }),
  cancelAiResponse: (...args: unknown[]) => {
    streamed.cancels.push(args);
    if (!streamed.holdCancels) return Promise.resolve();
    return new Promise<void>((resolve) => (streamed.releaseCancels = resolve));
  },
}));

const docId = "d1";
const paragraphView = subjectOf({
  docId,
  selection: { chapterId: "c1", paragraphId: "p1" },
  isAttachment: false,
  attachmentId: null,
  isChapter: false,
  chapterId: null,
  isFullText: false,
});
const place = (activeId: string | null): RequestPlace => ({
  docId,
  subject: paragraphView,
  draftId: "v1",
  activeId,
});

const turn = (id: string, question: string, answers: string[] = []): Turn => ({
  id,
  conversationId: "conv",
  question: { content: question },
  answers: answers.map((content, index) => ({ id: `${id}-a${index}`, content, thinking: "" })),
  currentAnswerIndex: Math.max(0, answers.length - 1),
});

// Lets every pending promise run, including the replies of the fake call layer.
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

let nextTurn = 1;
let turnsOnServer: Turn[] = [];
let requests: AiRequests;
// The failure the panel shows while `convId` is open.
const shown = (convId: string | null) => errorFor(requests.store.getState(), convId);

function answerCalls(action: string, payload: Record<string, unknown>): unknown {
  if (action === "conversations.create") return { id: "new-conv", type: payload.type, timeCreated: "" };
  if (action === "turns.create") return turn(`t${nextTurn++}`, String(payload.question));
  if (action === "turns.list") return turnsOnServer;
  return null;
}

beforeEach(() => {
  fakeRpc.reset();
  fakeRpc.responder = answerCalls;
  streamed.calls = [];
  streamed.cancels = [];
  streamed.holdCancels = false;
  nextTurn = 1;
  turnsOnServer = [];
  // "conv" is open with its turns loaded (none yet).
  ConversationStore.setState({ docId, conversations: {}, turns: { conv: [] } });
  ComposerStore.setState({ input: "" });
  requests = createAiRequests();
});

afterEach(() => requests.dispose());

describe("a typed question", () => {
  it("opens a conversation, sends the question and reads the stored turns at the end", async () => {
    ComposerStore.setState({ input: "  Is the ending too abrupt?  " });
    requests.sendInput(place(null));
    await settle();

    expect(ComposerStore.getState().input).toBe("");
    expect(fakeRpc.calls.find((call) => call.action === "conversations.create")?.payload).toEqual({
      docId,
      type: "paragraph_review",
      parentId: "p1",
      draftId: "v1",
      chapterId: "c1",
    });
    expect(requests.store.getState().chosenId).toBe("new-conv");
    expect(streamed.calls).toHaveLength(1);
    expect(streamed.calls[0].request).toEqual({
      docId,
      convId: "new-conv",
      turnId: "t1",
      messages: [{ role: "user", content: "Is the ending too abrupt?" }],
      reviewType: "paragraph",
    });
    expect(requests.isRunning("new-conv")).toBe(true);

    streamed.calls[0].callbacks.onThinking?.("hmm");
    streamed.calls[0].callbacks.onContent?.("It is");
    expect(requests.store.getState().streams["new-conv"]).toMatchObject({
      streaming: true,
      thinking: "hmm",
      content: "It is",
    });

    fakeRpc.calls = [];
    streamed.calls[0].end();
    await settle();
    expect(fakeRpc.actions()).toEqual(["turns.list"]);
    expect(requests.store.getState().streams["new-conv"].streaming).toBe(false);
    expect(requests.isRunning("new-conv")).toBe(false);
  });

  it("paints every piece through the painter before the next one", async () => {
    const painted: string[] = [];
    requests = createAiRequests((update) => {
      update();
      painted.push(requests.store.getState().streams.conv.content);
    });
    void requests.sendMessage(place("conv"), { question: "q", hidden: false, review: false });
    await settle();
    streamed.calls[0].callbacks.onContent?.("a");
    streamed.calls[0].callbacks.onContent?.("ab");
    expect(painted).toEqual(["a", "ab"]);
  });

  it.each([
    { name: "a blank question", question: "   ", running: false },
    { name: "a second question while the conversation answers", question: "again", running: true },
  ])("sends nothing for $name", async ({ question, running }) => {
    if (running) {
      void requests.sendMessage(place("conv"), { question: "first", hidden: false, review: false });
      await settle();
    }
    const before = fakeRpc.actions().length;
    ComposerStore.setState({ input: question });
    requests.sendInput(place("conv"));
    await settle();
    expect(fakeRpc.actions().length).toBe(before);
    expect(streamed.calls).toHaveLength(running ? 1 : 0);
    expect(ComposerStore.getState().input).toBe(question);
  });

  it.each([
    { name: "an error's message", failure: new Error("quota used up"), shown: () => "quota used up" },
    {
      name: "the AI request text for an empty message",
      failure: new Error(""),
      shown: () => t("error.aiRequest"),
    },
    {
      name: "the request-failed text for anything else",
      failure: "nope",
      shown: () => t("ai.requestFailed"),
    },
  ])("a failed turn shows $name", async ({ failure, shown: text }) => {
    fakeRpc.responder = (action, payload) => {
      if (action === "turns.create") throw failure;
      return answerCalls(action, payload);
    };
    await requests.sendMessage(place("conv"), { question: "q", hidden: false, review: false });
    expect(shown("conv")?.message).toBe(text());
    expect(streamed.calls).toHaveLength(0);
  });

  it.each([
    { name: "ends", error: undefined, heard: ["ai.answerStarted", "ai.answerDone"] },
    { name: "fails", error: "The service is down", heard: ["ai.answerStarted", "ai.answerStarted"] },
  ])("the live region says when an answer starts, and when it $name", async ({ error, heard }) => {
    void requests.sendMessage(place("conv"), { question: "q", hidden: false, review: false });
    await settle();
    const said = [requests.store.getState().announcement];
    streamed.calls[0].callbacks.onContent?.("a");
    streamed.calls[0].callbacks.onContent?.("ab");
    if (error) streamed.calls[0].callbacks.onError?.(error);
    streamed.calls[0].end();
    await settle();
    said.push(requests.store.getState().announcement);
    expect(said).toEqual(heard.map((key) => t(key)));
  });

  it("keeps the server's name of a failure, for the settings button of a missing key", async () => {
    void requests.sendMessage(place("conv"), { question: "q", hidden: false, review: false });
    await settle();
    streamed.calls[0].callbacks.onError?.("请先填写 API Key", "AI_NO_API_KEY");
    streamed.calls[0].end();
    await settle();
    expect(shown("conv")).toEqual({ message: "请先填写 API Key", code: "AI_NO_API_KEY" });
    requests.clearError("conv");
    expect(shown("conv")).toBeUndefined();
  });

  it("shows an error the stream reports", async () => {
    void requests.sendMessage(place("conv"), { question: "q", hidden: false, review: false });
    await settle();
    streamed.calls[0].callbacks.onError?.("The service is down");
    streamed.calls[0].end();
    await settle();
    expect(shown("conv")?.message).toBe("The service is down");
  });

  it("waits for the conversation's turns before a follow-up, so it goes with its history", async () => {
    turnsOnServer = [turn("t0", "first", ["one"])];
    ConversationStore.setState({ turns: {} });
    fakeRpc.held.add("turns.list");
    void requests.sendMessage(place("conv"), { question: "and then?", hidden: false, review: false });
    await settle();
    expect(fakeRpc.actions()).toEqual(["turns.list"]);
    expect(streamed.calls).toHaveLength(0);

    fakeRpc.held.clear();
    for (const release of fakeRpc.releases.splice(0)) release.deliver();
    await settle();
    expect(streamed.calls[0].request.messages).toEqual([
      { role: "user", content: "first" },
      { role: "assistant", content: "one" },
      { role: "user", content: "and then?" },
    ]);
  });

  it("keeps a background conversation's failure with it, not over the one shown now", async () => {
    void requests.sendMessage(place("background"), { question: "q", hidden: false, review: false });
    await settle();
    // The writer moved on to another conversation while it streamed.
    streamed.calls[0].callbacks.onError?.("The service is down");
    streamed.calls[0].end();
    await settle();
    expect(shown("other")).toBeUndefined();
    expect(shown("background")?.message).toBe("The service is down");

    // A new subject keeps it with its conversation too.
    requests.subjectChanged();
    expect(shown("background")?.message).toBe("The service is down");
    expect(shown(null)).toBeUndefined();
  });
});

describe("stopping", () => {
  it("tells the server, and the stopped request's end leaves a newer one alone", async () => {
    void requests.sendMessage(place("conv"), { question: "first", hidden: false, review: false });
    await settle();
    streamed.calls[0].callbacks.onContent?.("partial");

    streamed.holdCancels = true;
    requests.stop("conv", false);
    expect(streamed.cancels).toEqual([[docId, "conv", "t1"]]);
    expect(requests.store.getState().streams.conv).toMatchObject({ streaming: false, content: "partial" });
    expect(shown("conv")).toBeUndefined();

    // A new question before the server confirmed the stop, so before the stopped request ends.
    void requests.sendMessage(place("conv"), { question: "second", hidden: false, review: false });
    await settle();
    expect(streamed.calls).toHaveLength(2);
    fakeRpc.calls = [];
    streamed.releaseCancels();
    await settle();
    expect(fakeRpc.actions()).toEqual(["turns.list"]);
    expect(requests.isRunning("conv")).toBe(true);
    expect(requests.store.getState().streams.conv).toMatchObject({ streaming: true, content: "" });
    expect(shown("conv")).toBeUndefined();
  });

  it("closing a conversation stops it, forgets its stream and hides its tab until deleted", async () => {
    void requests.sendMessage(place("conv"), { question: "q", hidden: false, review: false });
    await settle();
    requests.choose("conv");

    // From here every call waits for the test.
    fakeRpc.responder = undefined;
    requests.close(place("conv"), "conv");
    await settle();

    expect(streamed.cancels).toEqual([[docId, "conv", "t1"]]);
    const state = requests.store.getState();
    expect(state.streams.conv).toBeUndefined();
    expect(state.chosenId).toBeNull();
    expect([...state.closing]).toEqual(["conv"]);

    fakeRpc.take("conversations.delete").resolve(null);
    // The stopped request reads its turns again; loads of one conversation are shared, so answer it.
    fakeRpc.take("turns.list").resolve([]);
    await settle();
    expect([...requests.store.getState().closing]).toEqual([]);
  });

  it("the panel going away cancels its requests without telling the server", async () => {
    void requests.sendMessage(place("conv"), { question: "q", hidden: false, review: false });
    await settle();
    requests.dispose();
    await settle();
    expect(streamed.cancels).toEqual([]);
    expect(requests.isRunning("conv")).toBe(false);
  });
});

describe("another answer to a turn", () => {
  it("asks with the history before the turn and the shown answer's id, marking the turn meanwhile", async () => {
    const earlier = turn("t1", "first", ["one"]);
    const retried = turn("t2", "second", ["two", "two again"]);
    ConversationStore.setState({ turns: { conv: [earlier, retried] } });

    requests.retry(place("conv"), "t2");
    await settle();
    expect(streamed.calls[0].request).toMatchObject({
      convId: "conv",
      turnId: "t2",
      answerId: "t2-a1",
      messages: [
        { role: "user", content: "first" },
        { role: "assistant", content: "one" },
        { role: "user", content: "second" },
      ],
    });
    expect([...requests.store.getState().retrying]).toEqual(["t2"]);

    streamed.calls[0].end();
    await settle();
    expect([...requests.store.getState().retrying]).toEqual([]);
  });

  it("sends again a turn whose request failed before any answer, without an answer id", async () => {
    const earlier = turn("t1", "first", ["one"]);
    const unanswered = turn("t2", "second");
    ConversationStore.setState({ turns: { conv: [earlier, unanswered] } });
    requests.retry(place("conv"), "t2");
    await settle();
    expect(streamed.calls[0].request).toEqual({
      docId,
      convId: "conv",
      turnId: "t2",
      messages: [
        { role: "user", content: "first" },
        { role: "assistant", content: "one" },
        { role: "user", content: "second" },
      ],
      reviewType: "paragraph",
    });
  });

  it("does nothing without an active conversation or for a turn it does not hold", async () => {
    ConversationStore.setState({ turns: { conv: [turn("t1", "q", ["a"])] } });
    requests.retry(place(null), "t1");
    requests.retry(place("conv"), "missing");
    await settle();
    expect(streamed.calls).toHaveLength(0);
  });
});

describe("a review", () => {
  const heard = (event: string) => {
    const payloads: unknown[] = [];
    const off = eventBus.on(event, (payload) => payloads.push(payload));
    return { payloads, off };
  };

  it.each([
    { name: "completes", stop: false, event: "review:completed" },
    { name: "fails when stopped", stop: true, event: "review:failed" },
  ])("opens its own conversation with a hidden question and $name", async ({ stop, event }) => {
    const listener = heard(event);
    const focus = { start: 2, end: 9 };
    const run = requests.review(place("older"), focus);
    await settle();

    const create = fakeRpc.calls.find((call) => call.action === "turns.create");
    expect(create?.payload).toMatchObject({
      convId: "new-conv",
      question: t("ai.reviewRequest"),
      questionVisible: false,
    });
    expect(streamed.calls[0].request).toMatchObject({ convId: "new-conv", reviewFocus: focus });
    expect(requests.store.getState().chosenId).toBe("new-conv");

    if (stop) requests.stop("new-conv", false);
    else streamed.calls[0].end();
    await run;
    listener.off();
    expect(listener.payloads).toEqual([{ turnId: "t1", focus }]);
  });

  it("rejects when its conversation cannot be made", async () => {
    fakeRpc.responder = (action, payload) => {
      if (action === "conversations.create") throw new Error("no space left");
      return answerCalls(action, payload);
    };
    await expect(requests.review(place(null), null)).rejects.toThrow("no space left");
    expect(streamed.calls).toHaveLength(0);
  });
});

describe("an AI service the settings cannot reach", () => {
  const refuse = () => {
    fakeRpc.responder = (action, payload) => {
      if (action === "ai.checkConfig") throw new RpcError("请先在设置中填写 API Key", "AI_NO_API_KEY");
      return answerCalls(action, payload);
    };
  };

  it("makes no conversation for a review, says what to set and tells plugins the review failed", async () => {
    refuse();
    const failed: unknown[] = [];
    const off = eventBus.on("review:failed", (payload) => failed.push(payload));
    await requests.review(place(null), "the ending");
    off();
    expect(fakeRpc.actions()).toEqual(["ai.checkConfig"]);
    expect(streamed.calls).toHaveLength(0);
    expect(requests.store.getState().chosenId).toBeNull();
    expect(shown(null)).toEqual({ message: "请先在设置中填写 API Key", code: "AI_NO_API_KEY" });
    expect(failed).toEqual([{ turnId: "", focus: "the ending" }]);
  });

  it("makes no conversation for a typed question, and the next try after mending the settings goes through", async () => {
    refuse();
    ComposerStore.setState({ input: "Too long?" });
    requests.sendInput(place(null));
    await settle();
    expect(fakeRpc.actions()).toEqual(["ai.checkConfig"]);
    expect(shown(null)?.code).toBe("AI_NO_API_KEY");

    fakeRpc.responder = answerCalls;
    const review = requests.review(place(null), null);
    await settle();
    expect(shown("new-conv")).toBeUndefined();
    expect(streamed.calls[0].request).toMatchObject({ convId: "new-conv" });
    streamed.calls[0].end();
    await review;
  });
});

describe("checking a revision", () => {
  it("asks in the review's conversation with a hidden turn marked as a revision check", async () => {
    const review = turn("t0", t("ai.reviewRequest"), ["Shorten the first sentence."]);
    ConversationStore.setState({ turns: { conv: [review] } });
    void requests.checkRevision(place("other"), "conv");
    await settle();
    const created = fakeRpc.calls.find((call) => call.action === "turns.create");
    expect(created?.payload).toMatchObject({
      convId: "conv",
      question: t("ai.revisionCheckRequest"),
      questionVisible: false,
      revisionCheck: true,
    });
    expect(streamed.calls).toHaveLength(1);
    const { request } = streamed.calls[0];
    expect(request.convId).toBe("conv");
    // The follow-up goes with the review and its answer before it.
    expect(request.messages).toEqual([
      { role: "user", content: t("ai.reviewRequest") },
      { role: "assistant", content: "Shorten the first sentence." },
      { role: "user", content: t("ai.revisionCheckRequest") },
    ]);
    streamed.calls[0].end();
  });
});
