import { fakeRpc } from "../../test/fakeRpc";
import type { Conversation, ConversationType } from "../types";
import * as conversations from "./ConversationStore";
import { ReviewTriggerStore, consumeFocus, startReview } from "./ReviewTriggerStore";

vi.mock("../../core/rpc/rpc", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  rpc: (action: string, payload?: object) => fakeRpc.rpc(action, payload),
}));

const { ConversationStore } = conversations;
const conv = (id: string, type: ConversationType = "paragraph_review"): Conversation => ({
  id,
  type,
  timeCreated: "2026-01-01T00:00:00.000Z",
});
const turn = (id: string, conversationId: string, currentAnswerIndex = 0) => ({
  id,
  conversationId,
  question: { content: "q" },
  answers: [],
  currentAnswerIndex,
});

beforeEach(() => {
  fakeRpc.reset();
  ConversationStore.setState({ docId: null, conversations: {}, turns: {} });
});

describe("loading conversations", () => {
  it.each([
    {
      name: "an empty reply keeps held ones of the requested type only",
      held: [conv("x"), conv("y", "casual")],
      reply: [],
      result: ["x"],
    },
    {
      name: "held ones the server does not list follow the listed ones",
      held: [conv("new"), conv("a")],
      reply: [conv("a"), conv("b")],
      result: ["a", "b", "new"],
    },
  ])("$name", async ({ held, reply, result }) => {
    const docId = `d-${result.join("")}`;
    ConversationStore.setState({ docId, conversations: { v1: held } });
    const load = conversations.loadConversations(docId, "p1", "paragraph_review", "v1");
    const call = fakeRpc.take("conversations.list");
    expect(call.payload).toEqual({ docId, parentId: "p1", type: "paragraph_review", draftId: "v1" });
    call.resolve(reply);
    await load;
    expect(ConversationStore.getState().conversations.v1.map((entry) => entry.id)).toEqual(result);
  });
});

describe("turns", () => {
  it("sends nothing for a document the store does not hold", async () => {
    ConversationStore.setState({ docId: "other" });
    await conversations.loadTurns("d", "c1");
    expect(fakeRpc.calls).toEqual([]);
  });

  it("drops a turn list that arrives after its conversation was deleted", async () => {
    ConversationStore.setState({ docId: "d2", conversations: { p1: [conv("c1")] }, turns: {} });
    const load = conversations.loadTurns("d2", "c1");
    const deleted = conversations.deleteConversation("d2", "p1", "c1");
    fakeRpc.take("conversations.delete").resolve(undefined);
    await deleted;
    fakeRpc.take("turns.list").resolve([turn("t1", "c1")]);
    await load;
    expect(ConversationStore.getState().turns).toEqual({});
    expect(ConversationStore.getState().conversations.p1).toEqual([]);
  });

  it("keeps a conversation whose delete failed", async () => {
    ConversationStore.setState({ docId: "d3", conversations: { p1: [conv("c3")] }, turns: { c3: [] } });
    const deleted = conversations.deleteConversation("d3", "p1", "c3");
    fakeRpc.take("conversations.delete").reject(new Error("refused"));
    await expect(deleted).rejects.toThrow("refused");
    const load = conversations.loadTurns("d3", "c3");
    fakeRpc.take("turns.list").resolve([turn("t1", "c3")]);
    await load;
    expect(ConversationStore.getState().turns.c3).toHaveLength(1);
  });

  it("asks for an answer of a turn not held without a conversation id and applies nothing", async () => {
    ConversationStore.setState({ docId: "d4", turns: {} });
    const chosen = conversations.selectAnswer("d4", "t9", 1);
    const select = fakeRpc.take("turns.selectAnswer");
    expect(select.payload).toEqual({ docId: "d4", turnId: "t9", answerIndex: 1 });
    select.resolve(undefined);
    await new Promise((resolve) => setTimeout(resolve, 0));
    const get = fakeRpc.take("turns.get");
    expect(get.payload).toEqual({ docId: "d4", turnId: "t9" });
    get.resolve(turn("t9", "c9", 1));
    await chosen;
    expect(ConversationStore.getState().turns).toEqual({});
  });

  it("lets the last reply of overlapping answer choices win", async () => {
    ConversationStore.setState({ docId: "d5", turns: { c1: [turn("t1", "c1", 0)] } });
    const first = conversations.selectAnswer("d5", "t1", 1);
    const second = conversations.selectAnswer("d5", "t1", 2);
    const [selectFirst, selectSecond] = fakeRpc.calls;
    fakeRpc.calls = [];
    expect(selectFirst.payload).toMatchObject({ convId: "c1", answerIndex: 1 });
    selectSecond.resolve(undefined);
    selectFirst.resolve(undefined);
    await new Promise((resolve) => setTimeout(resolve, 0));
    const [getSecond, getFirst] = fakeRpc.calls;
    getFirst.resolve(turn("t1", "c1", 1));
    await first;
    getSecond.resolve(turn("t1", "c1", 2));
    await second;
    expect(ConversationStore.getState().turns.c1[0].currentAnswerIndex).toBe(2);
  });

  it("sends a hidden question and no answer when none is given", () => {
    void conversations.createTurn("d6", "c1", "review", undefined, false);
    expect(fakeRpc.take("turns.create").payload).toEqual({
      docId: "d6",
      convId: "c1",
      question: "review",
      questionVisible: false,
    });
  });

  it("sends the chapter only with a paragraph review", () => {
    void conversations.createConversation("d7", "chapter_review", "c1", undefined, "c1");
    void conversations.createConversation("d7", "paragraph_review", "p1", "v1", "c1");
    expect(fakeRpc.calls.map((call) => call.payload)).toEqual([
      { docId: "d7", type: "chapter_review", parentId: "c1" },
      { docId: "d7", type: "paragraph_review", parentId: "p1", draftId: "v1", chapterId: "c1" },
    ]);
  });
});

describe("ReviewTriggerStore", () => {
  it("raises the count and hands the focus out once", () => {
    const before = ReviewTriggerStore.getState().seq;
    startReview();
    expect(ReviewTriggerStore.getState()).toEqual({ seq: before + 1, focus: null });
    startReview({ paragraphId: "p1" });
    expect(consumeFocus()).toEqual({ paragraphId: "p1" });
    expect(consumeFocus()).toBeNull();
    expect(ReviewTriggerStore.getState().seq).toBe(before + 2);
  });
});
