// Round trips against the real lectorin-server: what the stores send is what
// the server keeps, and what they read back is what the editor shows.
import { createDocument } from "./stores/DocumentStore";
import { ChapterStore, createChapter, loadChapters } from "./stores/ChapterStore";
import {
  ParagraphStore,
  createParagraph,
  findParagraph,
  loadParagraphs,
  updateParagraphDraftId,
} from "./stores/ParagraphStore";
import { ParagraphDraftStore, createDraft, expandDrafts, loadDrafts } from "./stores/ParagraphDraftStore";

interface RunningServer {
  url: string;
  stop: () => Promise<void>;
}

const binary = process.env.LECTORIN_SERVER;
if (!binary) console.warn("[roundtrip] LECTORIN_SERVER is not set: the real-server round trips are skipped");

// Held in the end-to-end harness, which is plain JavaScript.
const harnessPath = "../e2e/harness/server.mjs";

function forgetEverything(): void {
  ChapterStore.setState({ docId: null, chapters: [] });
  ParagraphStore.setState({ docId: null, paragraphsByChapter: {} });
  ParagraphDraftStore.setState({ docId: null, draftsByParagraph: {}, hasMoreByParagraph: {} });
}

describe.skipIf(!binary)("round trips with the real server", () => {
  let server: RunningServer;

  beforeAll(async () => {
    const harness = (await import(/* @vite-ignore */ harnessPath)) as {
      startServer: (options: { binary?: string }) => Promise<RunningServer>;
    };
    server = await harness.startServer({ binary });
    const realFetch = globalThis.fetch;
    // The page's origin is the server's own; jsdom's is not.
    vi.stubGlobal("fetch", (input: URL | string, init?: RequestInit) =>
      realFetch(new URL(new URL(input).pathname, server.url), init),
    );
  }, 30_000);

  afterAll(async () => {
    vi.unstubAllGlobals();
    await server?.stop();
  });

  beforeEach(forgetEverything);

  async function newParagraph() {
    const document = await createDocument("Round trip", "novel");
    await loadChapters(document.id);
    const chapter = await createChapter(document.id, "One");
    const paragraph = await createParagraph(document.id, chapter.id, "");
    return { docId: document.id, chapterId: chapter.id, paragraphId: paragraph.id };
  }

  it("keeps a saved version and shows it after a reload", async () => {
    const { docId, chapterId, paragraphId } = await newParagraph();
    const saved = await createDraft(docId, chapterId, paragraphId, "第一稿：风从河面上吹过来。");
    forgetEverything();
    await loadChapters(docId);
    await loadParagraphs(docId, chapterId);
    await loadDrafts(docId, chapterId, paragraphId);
    expect(ChapterStore.getState().chapters.map((chapter) => chapter.title)).toContain("One");
    expect(findParagraph(chapterId, paragraphId)?.currentDraftId).toBe(saved.id);
    expect(ParagraphDraftStore.getState().draftsByParagraph[paragraphId]).toEqual([
      expect.objectContaining({ id: saved.id, content: "第一稿：风从河面上吹过来。" }),
    ]);
  });

  it("shows five versions and the current one last of seven, and all seven when expanded", async () => {
    const { docId, chapterId, paragraphId } = await newParagraph();
    const versions = [];
    for (let index = 1; index <= 7; index += 1) {
      versions.push(await createDraft(docId, chapterId, paragraphId, `version ${index}`));
    }
    await loadParagraphs(docId, chapterId);
    await loadDrafts(docId, chapterId, paragraphId);
    const listed = ParagraphDraftStore.getState().draftsByParagraph[paragraphId].map((draft) => draft.id);
    // A version beyond the first page becomes current: the server then lists it last.
    const oldest = versions.find((draft) => !listed.includes(draft.id));
    expect(oldest).toBeDefined();
    await updateParagraphDraftId(docId, chapterId, paragraphId, oldest!.id);
    forgetEverything();
    await loadParagraphs(docId, chapterId);
    await loadDrafts(docId, chapterId, paragraphId);
    const page = ParagraphDraftStore.getState();
    expect(page.draftsByParagraph[paragraphId]).toHaveLength(6);
    expect(page.draftsByParagraph[paragraphId][5].id).toBe(oldest!.id);
    expect(page.hasMoreByParagraph[paragraphId]).toBe(true);
    await expandDrafts(docId, chapterId, paragraphId);
    expect(ParagraphDraftStore.getState().draftsByParagraph[paragraphId]).toHaveLength(7);
    expect(ParagraphDraftStore.getState().hasMoreByParagraph[paragraphId]).toBe(false);
  });
});
