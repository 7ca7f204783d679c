import { act, renderHook, waitFor } from "@testing-library/react";
import { t } from "../../core/i18n/t";
import { fakeRpc } from "../../test/fakeRpc";
import { fixtureServer } from "../../test/fixtureServer";
import type { DraftView } from "./DraftManager";
import { NO_VIEW } from "./target";
import { useDraftManager } from "./useDraftManager";

vi.mock("../../core/rpc/rpc", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  rpc: (action: string, payload?: object) => fakeRpc.rpc(action, payload),
}));

const FULL_TEXT: DraftView = { ...NO_VIEW, viewingFullText: true };
const chapterView = (chapterId: string): DraftView => ({ ...NO_VIEW, viewingChapterId: chapterId });

let docCount = 0;

beforeEach(() => fakeRpc.reset());

// The page is drawn before the versions arrive: a read-only text whose
// versions are not all held says it is loading rather than showing a part
// of the work as if it were all of it.
describe("the read-only texts while the versions arrive", () => {
  async function openHeld(view: DraftView) {
    const server = fixtureServer(3, 2);
    fakeRpc.responder = server.respond;
    fakeRpc.held.add("paragraphDrafts.listChapter");
    const docId = `hookDoc${++docCount}`;
    const hook = renderHook((props: { view: DraftView }) => useDraftManager(docId, null, props.view), {
      initialProps: { view },
    });
    await waitFor(() => expect(hook.result.current.booting).toBe(false));
    return hook;
  }

  it("shows the full text only once every chapter's versions are held", async () => {
    const hook = await openHeld(FULL_TEXT);
    expect(hook.result.current.displayContent).toBe(t("common.loading"));
    act(() => fakeRpc.release("paragraphDrafts.listChapter"));
    await waitFor(() => expect(fakeRpc.releases.length).toBeGreaterThan(1));
    expect(hook.result.current.displayContent).toBe(t("common.loading"));
    fakeRpc.held.clear();
    await act(async () => {
      while (fakeRpc.releases.length > 0) fakeRpc.release("paragraphDrafts.listChapter");
    });
    await waitFor(() => expect(hook.result.current.textsLoading).toBe(false));
    expect(hook.result.current.displayContent).toBe(
      [1, 2, 3].map((n) => `# Chapter ${n}\n\nsaved c${n}p1\n\nsaved c${n}p2`).join("\n\n"),
    );
  });

  it("shows a chapter as soon as its own versions are held", async () => {
    const hook = await openHeld(chapterView("c1"));
    expect(hook.result.current.displayContent).toBe(t("common.loading"));
    await act(async () => fakeRpc.release("paragraphDrafts.listChapter"));
    await waitFor(() => expect(hook.result.current.displayContent).toBe("saved c1p1\n\nsaved c1p2"));
    expect(hook.result.current.textsLoading).toBe(true);
    hook.rerender({ view: chapterView("c3") });
    expect(hook.result.current.displayContent).toBe(t("common.loading"));
    fakeRpc.held.clear();
    await act(async () => {
      while (fakeRpc.releases.length > 0) fakeRpc.release("paragraphDrafts.listChapter");
    });
    await waitFor(() => expect(hook.result.current.displayContent).toBe("saved c3p1\n\nsaved c3p2"));
  });
});
