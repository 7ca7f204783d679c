import { PluginHandledError } from "../../core/rpc/rpc";
import { eventBus } from "../eventBus";
import { fakeRpc } from "../../test/fakeRpc";
import * as attachments from "./AttachmentStore";
import * as chapters from "./ChapterStore";
import * as documents from "./DocumentStore";
import * as drafts from "./ParagraphDraftStore";
import * as paragraphs from "./ParagraphStore";

vi.mock("../../core/rpc/rpc", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  rpc: (action: string, payload?: object) => fakeRpc.rpc(action, payload),
}));

let docCount = 0;
// A document id of its own per test: loads left in flight never leak into the next.
const newDocId = () => `doc${++docCount}`;
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
const paragraph = (id: string, currentDraftId = "") => ({ id, name: "", currentDraftId });
const draft = (id: string) => ({ id, content: `text ${id}`, timeCreated: "2026-01-01T00:00:00.000Z" });

beforeEach(() => {
  fakeRpc.reset();
  documents.DocumentStore.setState({ documents: [], loading: false });
  chapters.ChapterStore.setState({ docId: null, chapters: [] });
  paragraphs.ParagraphStore.setState({ docId: null, paragraphsByChapter: {} });
  drafts.ParagraphDraftStore.setState({ docId: null, draftsByParagraph: {}, hasMoreByParagraph: {} });
  attachments.AttachmentStore.setState({
    docId: null,
    templates: [],
    attachments: {},
    draftsByAttachment: {},
    hasMoreByAttachment: {},
  });
});

describe("the call actions", () => {
  it.each([
    {
      run: () => documents.createDocument("T", "novel"),
      action: "documents.create",
      payload: { title: "T", description: "", templateId: "novel" },
    },
    {
      run: () => documents.updateDocument("d", { title: "N" }),
      action: "documents.update",
      payload: { docId: "d", title: "N" },
    },
    {
      run: () => chapters.reorderChapters("d", ["c2", "c1"]),
      action: "documents.reorderChapters",
      payload: { docId: "d", chapterOrder: ["c2", "c1"] },
    },
    {
      run: () => chapters.updateChapter("d", "c", { title: "N" }),
      action: "chapters.update",
      payload: { docId: "d", chapterId: "c", title: "N" },
    },
    {
      run: () => paragraphs.createParagraph("d", "c"),
      action: "paragraphs.create",
      payload: { docId: "d", chapterId: "c", name: "" },
    },
    {
      run: () => paragraphs.updateParagraphDraftId("d", "c", "p", "v"),
      action: "paragraphs.update",
      payload: { docId: "d", chapterId: "c", paragraphId: "p", currentDraftId: "v" },
    },
    {
      run: () => paragraphs.updateParagraphName("d", "c", "p", "N"),
      action: "paragraphs.update",
      payload: { docId: "d", chapterId: "c", paragraphId: "p", name: "N" },
    },
    {
      run: () => drafts.loadDrafts("d", "c", "p"),
      action: "paragraphDrafts.list",
      payload: { docId: "d", chapterId: "c", paragraphId: "p", limit: 6 },
    },
    {
      run: () => drafts.expandDrafts("d", "c", "p"),
      action: "paragraphDrafts.list",
      payload: { docId: "d", chapterId: "c", paragraphId: "p" },
    },
    {
      run: () => attachments.loadDrafts("d", "outline"),
      action: "attachmentDrafts.list",
      payload: { docId: "d", type: "outline", limit: 6 },
    },
    {
      run: () => attachments.switchDraft("d", "outline", "v"),
      action: "attachments.update",
      payload: { docId: "d", type: "outline", currentDraftId: "v" },
    },
    {
      run: () => attachments.deleteDraft("d", "outline", "v"),
      action: "attachmentDrafts.delete",
      payload: { docId: "d", type: "outline", draftId: "v" },
    },
  ])("$action sends $payload", ({ run, action, payload }) => {
    void run().catch(() => {});
    expect(fakeRpc.calls.map((call) => [call.action, call.payload])).toEqual([[action, payload]]);
  });
});

describe("DocumentStore", () => {
  it("puts a new document first and tells the bus", async () => {
    documents.DocumentStore.setState({ documents: [{ id: "old" } as never] });
    const heard = vi.fn();
    const off = eventBus.on("doc:changed", heard);
    const created = documents.createDocument("T", "novel");
    fakeRpc.take("documents.create").resolve({ id: "new", title: "T" });
    await created;
    off();
    expect(documents.DocumentStore.getState().documents.map((entry) => entry.id)).toEqual(["new", "old"]);
    expect(heard).toHaveBeenCalledWith({ docId: "new" });
  });

  it("completes quietly when a plugin handled the failure", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const load = documents.loadDocuments();
    expect(documents.DocumentStore.getState().loading).toBe(true);
    fakeRpc.take("documents.list").reject(new PluginHandledError());
    await expect(load).resolves.toBe(false);
    expect(documents.DocumentStore.getState().loading).toBe(false);
    expect(error).not.toHaveBeenCalled();
  });

  it("logs any other failure with its tag and hands it on", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const load = documents.loadDocuments();
    const failure = new Error("down");
    fakeRpc.take("documents.list").reject(failure);
    await expect(load).rejects.toBe(failure);
    expect(error).toHaveBeenCalledWith("[loadDocuments]", failure);
    expect(documents.DocumentStore.getState().loading).toBe(false);
  });
});

describe("loading with a document switch", () => {
  it("shows B at once and drops the late reply for A", async () => {
    const [a, b] = [newDocId(), newDocId()];
    const loadA = chapters.loadChapters(a);
    const replyA = fakeRpc.take("chapters.list");
    const loadB = chapters.loadChapters(b);
    expect(chapters.ChapterStore.getState()).toEqual({ docId: b, chapters: [] });
    replyA.resolve([{ id: "ca", title: "A" }]);
    await loadA;
    expect(chapters.ChapterStore.getState().chapters).toEqual([]);
    fakeRpc.take("chapters.list").resolve([{ id: "cb", title: "B" }]);
    await loadB;
    expect(chapters.ChapterStore.getState().chapters).toEqual([{ id: "cb", title: "B" }]);
  });

  it("does not switch back for a second load of A still in flight", async () => {
    const [a, b] = [newDocId(), newDocId()];
    void chapters.loadChapters(a);
    void chapters.loadChapters(b);
    void chapters.loadChapters(a);
    expect(chapters.ChapterStore.getState().docId).toBe(b);
    expect(fakeRpc.actions()).toEqual(["chapters.list", "chapters.list"]);
  });

  it("shares one call between loads of the same chapter, outcome included", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const docId = newDocId();
    const first = paragraphs.loadParagraphs(docId, "c1");
    const second = paragraphs.loadParagraphs(docId, "c1");
    const failure = new Error("down");
    fakeRpc.take("paragraphs.list").reject(failure);
    await expect(first).rejects.toBe(failure);
    await expect(second).rejects.toBe(failure);
    expect(error).toHaveBeenCalledWith("[loadParagraphs]", failure);
    // The key is released: the next load asks again.
    void paragraphs.loadParagraphs(docId, "c1");
    expect(fakeRpc.actions()).toEqual(["paragraphs.list"]);
  });

  it("takes the current draft as held when the reply arrives", async () => {
    const docId = newDocId();
    paragraphs.ParagraphStore.setState({ docId, paragraphsByChapter: { c1: [paragraph("p1", "v1")] } });
    const load = drafts.loadDrafts(docId, "c1", "p1");
    paragraphs.applyDraftId(docId, "c1", "p1", "v7");
    fakeRpc.take("paragraphDrafts.list").resolve(["v1", "v2", "v3", "v4", "v5", "v6", "v7"].map(draft));
    await load;
    const state = drafts.ParagraphDraftStore.getState();
    expect(state.draftsByParagraph.p1.map((entry) => entry.id)).toEqual(["v1", "v2", "v3", "v4", "v5", "v7"]);
    expect(state.hasMoreByParagraph.p1).toBe(true);
  });

  it("folds a chapter's first pages into the store in one update, keeping other paragraphs", async () => {
    const docId = newDocId();
    paragraphs.ParagraphStore.setState({
      docId,
      paragraphsByChapter: { c1: [paragraph("p1", "v1"), paragraph("p2", "w1"), paragraph("p3")] },
    });
    drafts.ParagraphDraftStore.setState({
      docId,
      draftsByParagraph: { p9: [draft("x1")] },
      hasMoreByParagraph: {},
    });
    const updates = vi.fn();
    const unsubscribe = drafts.ParagraphDraftStore.subscribe(updates);
    const load = drafts.loadChapterDrafts(docId, "c1");
    // Asked while in flight: the same call serves both.
    void drafts.loadChapterDrafts(docId, "c1");
    fakeRpc.take("paragraphDrafts.listChapter").resolve([
      { paragraphId: "p1", drafts: ["v7", "v6", "v5", "v4", "v3", "v2", "v1"].map(draft) },
      { paragraphId: "p2", drafts: [draft("w1")] },
      { paragraphId: "p3", drafts: [] },
    ]);
    await load;
    unsubscribe();
    expect(updates).toHaveBeenCalledTimes(1);
    const state = drafts.ParagraphDraftStore.getState();
    expect(state.draftsByParagraph.p1.map((entry) => entry.id)).toEqual(["v7", "v6", "v5", "v4", "v3", "v1"]);
    expect(state.hasMoreByParagraph).toEqual({ p1: true, p2: false, p3: false });
    expect(state.draftsByParagraph.p3).toEqual([]);
    expect(state.draftsByParagraph.p9).toEqual([draft("x1")]);
  });

  it("drops a chapter's pages that arrive after the store moved to another document", async () => {
    const docId = newDocId();
    const load = drafts.loadChapterDrafts(docId, "c1");
    drafts.ParagraphDraftStore.setState({ docId: newDocId(), draftsByParagraph: {}, hasMoreByParagraph: {} });
    fakeRpc.take("paragraphDrafts.listChapter").resolve([{ paragraphId: "p1", drafts: [draft("v1")] }]);
    await load;
    expect(drafts.ParagraphDraftStore.getState().draftsByParagraph).toEqual({});
  });
});

describe("replies that arrive after a change", () => {
  const outline = (currentDraftId: string) => ({ type: "outline", currentDraftId });
  const ids = (list: readonly { id: string }[] | undefined) => list?.map((entry) => entry.id);
  const heldVersions = () => ids(drafts.ParagraphDraftStore.getState().draftsByParagraph.p1);
  const heldOutline = () => ids(attachments.AttachmentStore.getState().draftsByAttachment.outline);

  // Each case: what is held, a load whose reply is computed before a change
  // and delivered after it, and what the store holds at the end.
  it.each([
    {
      name: "a paragraph's first page, asked before a save",
      load: (docId: string) => drafts.loadDrafts(docId, "c1", "p1"),
      loadAction: "paragraphDrafts.list",
      staleReply: [draft("v1")],
      change: (docId: string) => drafts.createDraft(docId, "c1", "p1", "new"),
      changeAction: "paragraphDrafts.create",
      changeReply: draft("v2"),
      held: heldVersions,
      expected: ["v2", "v1", "v0"],
    },
    {
      name: "a chapter's first pages, asked before a deletion",
      load: (docId: string) => drafts.loadChapterDrafts(docId, "c1"),
      loadAction: "paragraphDrafts.listChapter",
      staleReply: [{ paragraphId: "p1", drafts: [draft("v1"), draft("v0")] }],
      change: (docId: string) => drafts.deleteDraft(docId, "c1", "p1", "v0"),
      changeAction: "paragraphDrafts.delete",
      changeReply: undefined,
      held: heldVersions,
      expected: ["v1"],
    },
    {
      name: "all versions, asked before a save",
      load: (docId: string) => drafts.expandDrafts(docId, "c1", "p1"),
      loadAction: "paragraphDrafts.list",
      staleReply: [draft("v1"), draft("v0")],
      change: (docId: string) => drafts.createDraft(docId, "c1", "p1", "new"),
      changeAction: "paragraphDrafts.create",
      changeReply: draft("v2"),
      held: heldVersions,
      expected: ["v2", "v1", "v0"],
    },
    {
      name: "a chapter's paragraphs, asked before a save made a new version current",
      load: (docId: string) => paragraphs.loadParagraphs(docId, "c1"),
      loadAction: "paragraphs.list",
      staleReply: [paragraph("p1", "v1")],
      change: (docId: string) => drafts.createDraft(docId, "c1", "p1", "new"),
      changeAction: "paragraphDrafts.create",
      changeReply: draft("v2"),
      held: () => paragraphs.findParagraph("c1", "p1")?.currentDraftId,
      expected: "v2",
    },
    {
      name: "an attachment's first page, asked before a save",
      load: (docId: string) => attachments.loadDrafts(docId, "outline"),
      loadAction: "attachmentDrafts.list",
      staleReply: [draft("a1")],
      change: (docId: string) => attachments.createDraft(docId, "outline", "new"),
      changeAction: "attachmentDrafts.create",
      changeReply: draft("a2"),
      held: heldOutline,
      expected: ["a2", "a1"],
    },
  ])("$name keeps what the change made", async (row) => {
    const docId = newDocId();
    paragraphs.ParagraphStore.setState({ docId, paragraphsByChapter: { c1: [paragraph("p1", "v1")] } });
    drafts.ParagraphDraftStore.setState({
      docId,
      draftsByParagraph: { p1: [draft("v1"), draft("v0")] },
      hasMoreByParagraph: { p1: false },
    });
    attachments.AttachmentStore.setState({
      docId,
      attachments: { outline: outline("a1") },
      draftsByAttachment: { outline: [draft("a1")] },
      hasMoreByAttachment: { outline: false },
    });
    const load = row.load(docId);
    const stale = fakeRpc.take(row.loadAction);
    const change = row.change(docId);
    fakeRpc.take(row.changeAction).resolve(row.changeReply);
    await change;
    stale.resolve(row.staleReply);
    await load;
    expect(row.held()).toEqual(row.expected);

    // A reply asked after the change is newer, and replaces what is held.
    const fresh = row.load(docId);
    fakeRpc.take(row.loadAction).resolve(row.staleReply);
    await fresh;
    expect(row.held()).not.toEqual(row.expected);
  });
});

describe("changes", () => {
  it("gives an unloaded chapter a list of just the new paragraph", async () => {
    const docId = newDocId();
    paragraphs.ParagraphStore.setState({ docId, paragraphsByChapter: { c1: [paragraph("p1")] } });
    const created = paragraphs.createParagraph(docId, "c2", "");
    fakeRpc.take("paragraphs.create").resolve(paragraph("p9"));
    await created;
    expect(paragraphs.ParagraphStore.getState().paragraphsByChapter).toEqual({
      c1: [paragraph("p1")],
      c2: [paragraph("p9")],
    });
  });

  it.each([
    {
      name: "the current one makes the first remaining current",
      held: ["v1", "v2", "v3"],
      current: "v1",
      remove: "v1",
      after: "v2",
    },
    { name: "another leaves the current one", held: ["v1", "v2"], current: "v1", remove: "v2", after: "v1" },
    { name: "the last one leaves none current", held: ["v1"], current: "v1", remove: "v1", after: "" },
  ])("deleting $name", async ({ held, current, remove, after }) => {
    const docId = newDocId();
    paragraphs.ParagraphStore.setState({ docId, paragraphsByChapter: { c1: [paragraph("p1", current)] } });
    drafts.ParagraphDraftStore.setState({
      docId,
      draftsByParagraph: { p1: held.map(draft) },
      hasMoreByParagraph: {},
    });
    const deleted = drafts.deleteDraft(docId, "c1", "p1", remove);
    fakeRpc.take("paragraphDrafts.delete").resolve(undefined);
    await deleted;
    expect(paragraphs.findParagraph("c1", "p1")?.currentDraftId).toBe(after);
    expect(drafts.ParagraphDraftStore.getState().draftsByParagraph.p1.map((entry) => entry.id)).toEqual(
      held.filter((id) => id !== remove),
    );
  });

  it("makes a saved version current and first without a further call", async () => {
    const docId = newDocId();
    paragraphs.ParagraphStore.setState({ docId, paragraphsByChapter: { c1: [paragraph("p1", "v1")] } });
    drafts.ParagraphDraftStore.setState({
      docId,
      draftsByParagraph: { p1: [draft("v1")] },
      hasMoreByParagraph: {},
    });
    const created = drafts.createDraft(docId, "c1", "p1", "new text");
    fakeRpc.take("paragraphDrafts.create").resolve(draft("v2"));
    await created;
    expect(paragraphs.findParagraph("c1", "p1")?.currentDraftId).toBe("v2");
    expect(drafts.ParagraphDraftStore.getState().draftsByParagraph.p1.map((entry) => entry.id)).toEqual([
      "v2",
      "v1",
    ]);
    expect(fakeRpc.calls).toEqual([]);
  });

  it("leaves the store alone when a change fails", async () => {
    const docId = newDocId();
    chapters.ChapterStore.setState({ docId, chapters: [{ id: "c1", title: "One" }] });
    const deleted = chapters.deleteChapter(docId, "c1");
    fakeRpc.take("chapters.delete").reject(new Error("refused"));
    await expect(deleted).rejects.toThrow("refused");
    expect(chapters.ChapterStore.getState().chapters).toEqual([{ id: "c1", title: "One" }]);
  });
});

describe("AttachmentStore", () => {
  it("sends nothing when templates are already held", async () => {
    attachments.AttachmentStore.setState({ templates: [{ id: "novel" } as never] });
    await attachments.loadTemplates();
    expect(fakeRpc.calls).toEqual([]);
  });

  it("gives a held attachment without a call", async () => {
    const docId = newDocId();
    const held = { type: "outline", currentDraftId: "" };
    attachments.AttachmentStore.setState({ docId, attachments: { outline: held } });
    await expect(attachments.ensureAttachment(docId, "outline")).resolves.toBe(held);
    expect(fakeRpc.calls).toEqual([]);
  });

  it("keeps the later of two attachments of one type", async () => {
    const docId = newDocId();
    const loaded = attachments.loadAttachments(docId);
    fakeRpc.take("attachments.list").resolve([
      { type: "outline", currentDraftId: "a" },
      { type: "outline", currentDraftId: "b" },
    ]);
    await loaded;
    expect(attachments.AttachmentStore.getState().attachments.outline.currentDraftId).toBe("b");
  });

  it("resets the whole document but keeps templates when version loads switch documents", () => {
    const [a, b] = [newDocId(), newDocId()];
    attachments.AttachmentStore.setState({
      docId: a,
      templates: [{ id: "novel" } as never],
      attachments: { outline: { type: "outline", currentDraftId: "" } },
      draftsByAttachment: { outline: [] },
      hasMoreByAttachment: { outline: false },
    });
    void attachments.loadDrafts(b, "outline");
    expect(attachments.AttachmentStore.getState()).toEqual({
      docId: b,
      templates: [{ id: "novel" }],
      attachments: {},
      draftsByAttachment: {},
      hasMoreByAttachment: {},
    });
  });

  it("shares ensure calls of one type while in flight", async () => {
    const docId = newDocId();
    attachments.AttachmentStore.setState({ docId });
    const first = attachments.ensureAttachment(docId, "outline");
    const second = attachments.ensureAttachment(docId, "outline");
    fakeRpc.take("attachments.ensure").resolve({ type: "outline", currentDraftId: "" });
    await Promise.all([first, second]);
    await flush();
    expect(attachments.AttachmentStore.getState().attachments.outline).toBeDefined();
  });
});
