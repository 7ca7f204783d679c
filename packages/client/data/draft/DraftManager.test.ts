import { t } from "../../core/i18n/t";
import { RpcError } from "../../core/rpc/rpc";
import { getToast } from "../../core/ui/toast";
import { fakeRpc } from "../../test/fakeRpc";
import { ChapterStore, deleteChapter } from "../stores/ChapterStore";
import { ParagraphDraftStore } from "../stores/ParagraphDraftStore";
import { ParagraphStore, deleteParagraph } from "../stores/ParagraphStore";
import { DraftManager, SNAPSHOT_DELAY_MS, type DraftView } from "./DraftManager";
import { fixtureServer } from "../../test/fixtureServer";
import { getDraftSnapshot, saveDraftSnapshot } from "./snapshots";
import { saveLastView } from "../view/lastView";

vi.mock("../../core/rpc/rpc", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  rpc: (action: string, payload?: object) => fakeRpc.rpc(action, payload),
}));

const NO_VIEW: DraftView = {
  selection: null,
  editingAttachmentId: null,
  viewingChapterId: null,
  viewingFullText: false,
};
const paragraphView = (chapterId: string, paragraphId: string): DraftView => ({
  ...NO_VIEW,
  selection: { chapterId, paragraphId },
});

let docCount = 0;
let manager: DraftManager;

async function settled(condition: () => boolean): Promise<void> {
  for (let turn = 0; turn < 1000 && !condition(); turn += 1) await Promise.resolve();
  if (!condition()) throw new Error("never settled");
}

// Answers every held and later call for chapters' versions.
function releaseChapterVersions(): void {
  fakeRpc.held.clear();
  while (fakeRpc.releases.length > 0) fakeRpc.release("paragraphDrafts.listChapter");
}

const loaded = (): boolean => !manager.store.getState().booting && !manager.store.getState().textsLoading;

// Opens a fresh document of `chapters` × `paragraphs` and waits for the boot
// and the versions that follow it.
async function openDocument(chapters = 2, paragraphs = 2) {
  const server = fixtureServer(chapters, paragraphs);
  fakeRpc.responder = server.respond;
  const docId = `doc${++docCount}`;
  manager.setInputs({ docId, template: null, view: NO_VIEW });
  await settled(loaded);
  return { docId, server };
}

beforeEach(() => {
  fakeRpc.reset();
  manager = new DraftManager();
  manager.attach();
});

afterEach(() => {
  manager.detach();
  vi.useRealTimers();
});

describe("the boot", () => {
  it("ends on the outline and attachments, then loads versions five chapters at a time, each once", async () => {
    const server = fixtureServer(12, 3);
    fakeRpc.responder = server.respond;
    fakeRpc.held.add("paragraphDrafts.listChapter");
    manager.setInputs({ docId: `doc${++docCount}`, template: null, view: NO_VIEW });
    await settled(() => !manager.store.getState().booting);
    // Drawn before any version arrives; the texts follow.
    expect(fakeRpc.actions().slice(0, 2).sort()).toEqual(["attachments.list", "documents.outline"]);
    expect(manager.store.getState().textsLoading).toBe(true);
    expect(ParagraphStore.getState().paragraphsByChapter.c12).toEqual(server.paragraphs.c12);
    releaseChapterVersions();
    await settled(loaded);
    const actions = fakeRpc.actions();
    expect(actions).not.toContain("paragraphs.list");
    expect(actions).not.toContain("paragraphDrafts.list");
    const versionCalls = fakeRpc.calls.filter((call) => call.action === "paragraphDrafts.listChapter");
    expect(versionCalls.map((call) => call.payload.chapterId)).toEqual(
      Array.from({ length: 12 }, (_, index) => `c${index + 1}`),
    );
    expect(fakeRpc.maxInFlightByAction["paragraphDrafts.listChapter"]).toBe(5);
    const keys = fakeRpc.calls.map((call) => `${call.action} ${JSON.stringify(call.payload)}`);
    expect(new Set(keys).size).toBe(keys.length);
    const held = ParagraphDraftStore.getState();
    expect(Object.keys(held.draftsByParagraph)).toHaveLength(36);
    expect(held.draftsByParagraph.c12p3).toEqual(server.drafts.c12p3);
    expect(held.hasMoreByParagraph.c12p3).toBe(false);
    expect(held.awaitedChapters).toEqual({});
  });

  it("asks first for the versions of the chapter the page shows", async () => {
    const server = fixtureServer(12, 2);
    fakeRpc.responder = server.respond;
    fakeRpc.held.add("paragraphDrafts.listChapter");
    const docId = `doc${++docCount}`;
    manager.setInputs({ docId, template: null, view: NO_VIEW });
    await settled(() => !manager.store.getState().booting);
    expect(ParagraphDraftStore.getState().awaitedChapters).toMatchObject({ c1: true, c9: true, c12: true });
    manager.setInputs({ docId, template: null, view: paragraphView("c9", "c9p2") });
    fakeRpc.held.clear();
    fakeRpc.release("paragraphDrafts.listChapter");
    await settled(() => fakeRpc.calls.length > 8);
    const chapterOrder = fakeRpc.calls
      .filter((call) => call.action === "paragraphDrafts.listChapter")
      .map((call) => call.payload.chapterId);
    expect(chapterOrder.slice(0, 6)).toEqual(["c1", "c2", "c3", "c4", "c5", "c9"]);
    while (fakeRpc.releases.length > 0) fakeRpc.release("paragraphDrafts.listChapter");
    await settled(loaded);
    expect(manager.store.getState().content).toBe("saved c9p2");
  });

  it("brings the versions of the paragraph the work reopens on, and its chapter's first", async () => {
    const server = fixtureServer(4, 2);
    fakeRpc.responder = server.respond;
    fakeRpc.held.add("paragraphDrafts.listChapter");
    const docId = `doc${++docCount}`;
    saveLastView(docId, { type: "paragraph", chapterId: "c3", paragraphId: "c3p2" });
    manager.setInputs({ docId, template: null, view: NO_VIEW });
    await settled(() => !manager.store.getState().booting);
    const versionCalls = () => fakeRpc.calls.filter((call) => call.action === "paragraphDrafts.list");
    expect(versionCalls().map((call) => call.payload.paragraphId)).toEqual(["c3p2"]);
    manager.setInputs({ docId, template: null, view: paragraphView("c3", "c3p2") });
    expect(manager.store.getState()).toMatchObject({ content: "saved c3p2", contentLoading: false });
    // Asked for once; chosen again later, asked for again.
    expect(versionCalls()).toHaveLength(1);
    manager.setInputs({ docId, template: null, view: paragraphView("c1", "c1p1") });
    manager.setInputs({ docId, template: null, view: paragraphView("c3", "c3p2") });
    expect(versionCalls().map((call) => call.payload.paragraphId)).toEqual(["c3p2", "c1p1", "c3p2"]);
    const chapterCalls = fakeRpc.calls.filter((call) => call.action === "paragraphDrafts.listChapter");
    expect(chapterCalls[0].payload.chapterId).toBe("c3");
    releaseChapterVersions();
    await settled(loaded);
  });

  it.each([
    { failing: "documents.outline", stage: "the boot" },
    { failing: "paragraphDrafts.listChapter", stage: "the versions' loading" },
  ])("ends $stage with the load error when $failing fails", async ({ failing }) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const server = fixtureServer(3, 1);
    server.fail.add(failing);
    fakeRpc.responder = server.respond;
    manager.setInputs({ docId: `doc${++docCount}`, template: null, view: NO_VIEW });
    await settled(loaded);
    expect(error).toHaveBeenCalledWith("[boot] failed to load document", expect.any(Error));
    expect(getToast()).toMatchObject({ kind: "error", message: t("error.loadFailed") });
    // The sidebar may ask paragraph by paragraph again.
    expect(ParagraphDraftStore.getState().awaitedChapters).toEqual({});
  });

  it("stays booting without a document", async () => {
    manager.setInputs({ docId: "", template: null, view: NO_VIEW });
    await Promise.resolve();
    expect(manager.store.getState().booting).toBe(true);
    expect(fakeRpc.calls).toEqual([]);
  });

  it("does not end the boot of a document the page has left", async () => {
    const server = fixtureServer(1, 1);
    fakeRpc.responder = undefined;
    manager.setInputs({ docId: "left", template: null, view: NO_VIEW });
    manager.setInputs({ docId: "", template: null, view: NO_VIEW });
    fakeRpc.take("documents.outline").resolve(server.respond("documents.outline", {}));
    await settled(() => fakeRpc.calls.length > 0);
    fakeRpc.take("attachments.list").resolve([]);
    for (let turn = 0; turn < 20; turn += 1) await Promise.resolve();
    expect(manager.store.getState().booting).toBe(true);
    expect(fakeRpc.actions()).toEqual([]);
  });
});

describe("pruning snapshots", () => {
  const keyed = (docId: string, keys: readonly string[]) =>
    Object.fromEntries(keys.map((key) => [key, getDraftSnapshot(docId, key)?.content ?? null]));

  it("drops at the document's opening the snapshots of deleted targets and those that hold nothing unsaved", async () => {
    const server = fixtureServer(2, 2);
    fakeRpc.responder = server.respond;
    const docId = `doc${++docCount}`;
    const written = Date.parse(server.drafts.c2p1[0].timeCreated);
    vi.useFakeTimers({ toFake: ["Date"] });
    // Each target key, the age of its snapshot against c2p1's version, its text, and whether it stays.
    const rows = [
      { key: "p:c1/c1p1", age: 60_000, text: "unsaved words", stays: true },
      { key: "p:c1/c1p2", age: 60_000, text: "saved c1p2", stays: false },
      { key: "p:c2/c2p1", age: -60_000, text: "older than its version", stays: false },
      { key: "p:c1/deleted", age: 60_000, text: "of a deleted paragraph", stays: false },
      { key: "p:c9/c9p1", age: 60_000, text: "of a deleted chapter", stays: false },
      { key: "a:outline", age: 60_000, text: "of an attachment not loaded", stays: true },
      { key: "unknown form", age: 60_000, text: "not ours to judge", stays: true },
    ];
    for (const row of rows) {
      vi.setSystemTime(written + row.age);
      saveDraftSnapshot(docId, row.key, row.text);
    }
    saveDraftSnapshot("another document", "p:c1/c1p2", "saved c1p2");
    vi.useRealTimers();
    manager.setInputs({ docId, template: null, view: NO_VIEW });
    await settled(loaded);
    const keys = rows.map((row) => row.key);
    expect(keyed(docId, keys)).toEqual(
      Object.fromEntries(rows.map((row) => [row.key, row.stays ? row.text : null])),
    );
    expect(getDraftSnapshot("another document", "p:c1/c1p2")).not.toBeNull();
  });

  it("drops the snapshots of deleted chapters and paragraphs, keeping the open paragraph's words", async () => {
    const { docId } = await openDocument(2, 2);
    for (const key of ["p:c1/c1p2", "p:c2/c2p1", "p:c2/c2p2"])
      saveDraftSnapshot(docId, key, `words of ${key}`);
    manager.setInputs({ docId, template: null, view: paragraphView("c1", "c1p1") });
    manager.handleChange("open and unsaved");
    manager.flushSnapshot();
    await deleteParagraph(docId, "c2", "c2p1");
    await deleteChapter(docId, "c1");
    expect(keyed(docId, ["p:c1/c1p1", "p:c1/c1p2", "p:c2/c2p1", "p:c2/c2p2"])).toEqual({
      "p:c1/c1p1": "open and unsaved",
      "p:c1/c1p2": null,
      "p:c2/c2p1": null,
      "p:c2/c2p2": "words of p:c2/c2p2",
    });
  });
});

describe("the content of the target and snapshots", () => {
  it.each([
    {
      name: "older than the saved version is deleted",
      age: -60_000,
      text: "typed",
      shown: "saved c1p1",
      dirty: false,
      kept: false,
    },
    {
      name: "newer and different is restored",
      age: 60_000,
      text: "typed",
      shown: "typed",
      dirty: true,
      kept: true,
    },
    {
      name: "equal to the saved text is dropped",
      age: 60_000,
      text: "saved c1p1",
      shown: "saved c1p1",
      dirty: false,
      kept: false,
    },
  ])("a snapshot $name", async ({ age, text, shown, dirty, kept }) => {
    const { docId, server } = await openDocument();
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(Date.parse(server.drafts.c1p1[0].timeCreated) + age);
    saveDraftSnapshot(docId, "p:c1/c1p1", text);
    vi.useRealTimers();
    manager.setInputs({ docId, template: null, view: paragraphView("c1", "c1p1") });
    expect(manager.store.getState()).toMatchObject({ content: shown, dirty });
    expect(getDraftSnapshot(docId, "p:c1/c1p1") !== null).toBe(kept);
    if (dirty) expect(getToast()?.message).toBe(t("editor.draftRestored"));
  });

  it("writes the snapshot 500 ms after the last edit, and at once on a change of target", async () => {
    const { docId } = await openDocument();
    vi.useFakeTimers();
    manager.setInputs({ docId, template: null, view: paragraphView("c1", "c1p1") });
    manager.handleChange("a");
    vi.advanceTimersByTime(SNAPSHOT_DELAY_MS - 1);
    manager.handleChange("ab");
    vi.advanceTimersByTime(SNAPSHOT_DELAY_MS - 1);
    expect(getDraftSnapshot(docId, "p:c1/c1p1")).toBeNull();
    vi.advanceTimersByTime(1);
    expect(getDraftSnapshot(docId, "p:c1/c1p1")?.content).toBe("ab");
    manager.handleChange("abc");
    manager.setInputs({ docId, template: null, view: paragraphView("c1", "c1p2") });
    expect(getDraftSnapshot(docId, "p:c1/c1p1")?.content).toBe("abc");
    expect(manager.store.getState()).toMatchObject({ content: "saved c1p2", dirty: false });
  });

  it("shows an empty text while the versions load, and offers the snapshot once they arrive", async () => {
    const { docId, server } = await openDocument();
    ParagraphDraftStore.setState({ draftsByParagraph: {} });
    saveDraftSnapshot(docId, "p:c1/c1p1", "typed");
    fakeRpc.responder = undefined;
    fakeRpc.calls = [];
    manager.setInputs({ docId, template: null, view: paragraphView("c1", "c1p1") });
    expect(manager.store.getState()).toMatchObject({ content: "", contentLoading: true });
    fakeRpc.take("paragraphDrafts.list").resolve(server.drafts.c1p1);
    await settled(() => !manager.store.getState().contentLoading);
    expect(manager.store.getState()).toMatchObject({ content: "typed", dirty: true });
    expect(getToast()?.message).toBe(t("editor.draftRestored"));
  });

  it("keeps the editor closed while the versions fail to load, and offers the older snapshot after a retry", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { docId, server } = await openDocument();
    ParagraphDraftStore.setState({ draftsByParagraph: {} });
    saveDraftSnapshot(docId, "p:c1/c1p1", "older unsaved words");
    server.fail.add("paragraphDrafts.list");
    manager.setInputs({ docId, template: null, view: paragraphView("c1", "c1p1") });
    await settled(() => manager.store.getState().versionsFailed);
    expect(manager.store.getState()).toMatchObject({ content: "", contentLoading: false });
    expect(getToast()).toMatchObject({ kind: "error", message: t("error.loadFailed") });

    manager.handleChange("typed over nothing");
    manager.flushSnapshot();
    expect(manager.store.getState()).toMatchObject({ content: "", dirty: false });
    expect(getDraftSnapshot(docId, "p:c1/c1p1")?.content).toBe("older unsaved words");

    server.fail.clear();
    manager.retryVersions();
    expect(manager.store.getState()).toMatchObject({ contentLoading: true, versionsFailed: true });
    await settled(() => !manager.store.getState().versionsFailed);
    expect(manager.store.getState()).toMatchObject({ content: "older unsaved words", dirty: true });
    await expect(manager.doSave()).resolves.toBe(true);
    expect(server.drafts.c1p1.map((draft) => draft.content)).toEqual(["older unsaved words", "saved c1p1"]);
  });
});

describe("saves and loads that overlap", () => {
  // The reply of `action` held back by the fake server, once it has been asked.
  async function release(action: string): Promise<void> {
    await settled(() => fakeRpc.releases.some((entry) => entry.action === action));
    fakeRpc.release(action);
  }

  // Each case opens paragraph c1p1 (saved as "saved c1p1") with some replies
  // held back, plays what the writer does meanwhile, and ends with what the
  // editor, the snapshot and the server hold, and what coming back shows.
  it.each([
    {
      name: "typing on during a save, the snapshot written meanwhile",
      held: ["paragraphDrafts.create"],
      play: async () => {
        manager.handleChange("first");
        const saving = manager.doSave();
        manager.handleChange("first and more");
        // The 500 ms timer fires while the save is on its way.
        manager.flushSnapshot();
        await release("paragraphDrafts.create");
        await expect(saving).resolves.toBe(true);
      },
      editor: { content: "first and more", dirty: true },
      snapshot: "first and more",
      versions: ["first", "saved c1p1"],
    },
    {
      name: "a version list asked before a save and answered after it",
      held: ["paragraphDrafts.list"],
      play: async () => {
        manager.handleChange("new text");
        await expect(manager.doSave()).resolves.toBe(true);
        await release("paragraphDrafts.list");
      },
      editor: { content: "new text", dirty: false },
      snapshot: null,
      versions: ["new text", "saved c1p1"],
    },
    {
      name: "a second save asked while the first runs",
      held: ["paragraphDrafts.create"],
      play: async () => {
        manager.handleChange("once");
        const saves = [manager.doSave(), manager.doSave()];
        expect(manager.store.getState().saving).toBe(true);
        await release("paragraphDrafts.create");
        await expect(Promise.all(saves)).resolves.toEqual([true, true]);
      },
      editor: { content: "once", dirty: false },
      snapshot: null,
      versions: ["once", "saved c1p1"],
    },
  ])("$name", async ({ held, play, editor, snapshot, versions }) => {
    const { docId, server } = await openDocument();
    for (const action of held) fakeRpc.held.add(action);
    manager.setInputs({ docId, template: null, view: paragraphView("c1", "c1p1") });
    await play();
    await settled(() => !manager.store.getState().saving);
    expect(manager.store.getState()).toMatchObject({ ...editor, saving: false });
    expect(getDraftSnapshot(docId, "p:c1/c1p1")?.content ?? null).toBe(snapshot);
    expect(server.drafts.c1p1.map((draft) => draft.content)).toEqual(versions);
    expect(fakeRpc.actions().filter((action) => action === "paragraphDrafts.create")).toHaveLength(1);
    expect(manager.currentVersion()?.content).toBe(versions[0]);

    // Coming back to the paragraph shows what is still unsaved, else the newest version.
    fakeRpc.held.clear();
    manager.setInputs({ docId, template: null, view: paragraphView("c1", "c1p2") });
    manager.setInputs({ docId, template: null, view: paragraphView("c1", "c1p1") });
    await settled(() => !manager.store.getState().contentLoading);
    expect(manager.store.getState().content).toBe(snapshot ?? versions[0]);
  });

  it("shows the saved version again when the unsaved text is discarded, keeping it for later", async () => {
    const { docId } = await openDocument();
    const view = paragraphView("c1", "c1p1");
    manager.setInputs({ docId, template: null, view });
    manager.handleChange("discarded words");
    manager.setDirty(false);
    expect(manager.store.getState()).toMatchObject({ content: "saved c1p1", dirty: false });
    expect(getDraftSnapshot(docId, "p:c1/c1p1")?.content).toBe("discarded words");
    // Chosen again, the same paragraph stays on its saved text.
    manager.setInputs({ docId, template: null, view: paragraphView("c1", "c1p1") });
    expect(manager.store.getState().content).toBe("saved c1p1");
    manager.setInputs({ docId, template: null, view: paragraphView("c1", "c1p2") });
    manager.setInputs({ docId, template: null, view });
    expect(manager.store.getState()).toMatchObject({ content: "discarded words", dirty: true });
  });
});

describe("saving and versions", () => {
  it("saves nothing when nothing changed", async () => {
    const { docId } = await openDocument();
    manager.setInputs({ docId, template: null, view: paragraphView("c1", "c1p1") });
    fakeRpc.calls = [];
    await expect(manager.doSave()).resolves.toBe(false);
    expect(fakeRpc.calls.filter((call) => call.action !== "paragraphDrafts.list")).toEqual([]);
  });

  it("keeps newer text unsaved when the writer types during the save", async () => {
    const { docId, server } = await openDocument();
    manager.setInputs({ docId, template: null, view: paragraphView("c1", "c1p1") });
    manager.handleChange("first");
    const saving = manager.doSave();
    manager.handleChange("first and more");
    await expect(saving).resolves.toBe(true);
    expect(server.drafts.c1p1[0].content).toBe("first");
    expect(manager.store.getState()).toMatchObject({ content: "first and more", dirty: true, saving: false });
    expect(ParagraphStore.getState().paragraphsByChapter.c1[0].currentDraftId).toBe(server.drafts.c1p1[0].id);
  });

  it.each([
    ["a generic failure", new Error("paragraphDrafts.create failed"), t("error.saveFailed")],
    ["a server that is gone", new Error(t("error.network")), t("error.saveFailed")],
    ["a missing paragraph", new RpcError("找不到段落：c1p1", "NOT_FOUND"), "找不到段落：c1p1"],
    ["a text too large", new RpcError("内容过长", "TOO_LARGE"), "内容过长"],
    ["a full disk", new RpcError("磁盘空间已满，未能保存", "DISK_FULL"), "磁盘空间已满，未能保存"],
    [
      "a read-only data directory",
      new RpcError("数据目录只读，未能保存", "READ_ONLY"),
      "数据目录只读，未能保存",
    ],
  ])("keeps the text and its snapshot when the save fails with %s", async (_case, failure, shown) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const { docId, server } = await openDocument();
    fakeRpc.responder = (action, payload) =>
      action === "paragraphDrafts.create" ? failure : server.respond(action, payload);
    manager.setInputs({ docId, template: null, view: paragraphView("c1", "c1p1") });
    manager.handleChange("unsaved");
    manager.flushSnapshot();
    await expect(manager.doSave()).resolves.toBe(false);
    expect(error).toHaveBeenCalledWith("[doSave] failed", failure);
    expect(getToast()).toMatchObject({ kind: "error", message: shown });
    expect(manager.store.getState()).toMatchObject({ content: "unsaved", dirty: true, saving: false });
    expect(getDraftSnapshot(docId, "p:c1/c1p1")?.content).toBe("unsaved");
  });

  it.each([
    { name: "no answer", failure: new Error(t("error.network")), shown: t("editor.switchFailed") },
    {
      name: "a deleted version",
      failure: new RpcError("找不到版本：v0", "NOT_FOUND"),
      shown: "找不到版本：v0",
    },
  ])("brings the text back as unsaved and says so when choosing a version meets $name", async (row) => {
    const { docId, server } = await openDocument();
    fakeRpc.responder = (action, payload) =>
      action === "paragraphs.update" ? row.failure : server.respond(action, payload);
    manager.setInputs({ docId, template: null, view: paragraphView("c1", "c1p1") });
    manager.handleChange("mine");
    await expect(manager.handleDraftSelect({ id: "other", content: "older", timeCreated: "" })).resolves.toBe(
      false,
    );
    expect(manager.store.getState()).toMatchObject({ content: "mine", dirty: true });
    expect(getToast()).toMatchObject({ kind: "error", message: row.shown });
  });

  it("tells whether choosing a version made it current", async () => {
    const { docId, server } = await openDocument();
    manager.setInputs({ docId, template: null, view: paragraphView("c1", "c1p1") });
    manager.handleChange("second");
    await manager.doSave();
    const [newest, oldest] = server.drafts.c1p1;
    await expect(manager.handleDraftSelect(oldest)).resolves.toBe(true);
    expect(manager.store.getState()).toMatchObject({ content: oldest.content, dirty: false });
    await expect(manager.handleDraftSelect(oldest)).resolves.toBe(false);
    await expect(manager.handleDraftSelect(newest)).resolves.toBe(true);
  });

  it("follows the new current version when the current one is deleted", async () => {
    const { docId, server } = await openDocument();
    const view = paragraphView("c1", "c1p1");
    manager.setInputs({ docId, template: null, view });
    manager.handleChange("second");
    await manager.doSave();
    manager.handleChange("typing");
    const current = server.drafts.c1p1[0].id;
    await manager.handleDraftDelete(current);
    expect(manager.store.getState()).toMatchObject({ content: "saved c1p1", dirty: false });
    expect(ChapterStore.getState().docId).toBe(docId);
  });
});
