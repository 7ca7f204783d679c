import { act, fireEvent, render, screen } from "@testing-library/react";
import { t } from "../../core/i18n/t";
import { useDraftManager } from "../draft/useDraftManager";
import { fixtureServer } from "../../test/fixtureServer";
import { fakeRpc } from "../../test/fakeRpc";
import { UnsavedDialog } from "./UnsavedDialog";
import { useBeforeUnloadGuard } from "./useBeforeUnloadGuard";
import { useIsMobile } from "./useIsMobile";
import { useUnsavedGuard } from "./useUnsavedGuard";
import { useViewMode } from "./useViewMode";
import { getLastView, restoredView, saveLastView } from "./lastView";

vi.mock("../../core/rpc/rpc", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  rpc: (action: string, payload?: object) => fakeRpc.rpc(action, payload),
}));

let docCount = 0;

// The edit page's use of the data layer, cut down to what the guard needs.
function Editor({ docId }: { docId: string }) {
  const view = useViewMode(docId, null);
  const drafts = useDraftManager(docId, null, view.view);
  useBeforeUnloadGuard(drafts.dirty);
  const guard = useUnsavedGuard({
    dirty: drafts.dirty,
    doSave: drafts.doSave,
    setDirty: drafts.setDirty,
    selectDraft: drafts.handleDraftSelect,
    deleteDraft: drafts.handleDraftDelete,
    deleteDrafts: drafts.handleDraftsDelete,
    switchToParagraph: view.switchToParagraph,
    switchToChapter: view.switchToChapter,
    switchToAttachment: view.switchToAttachment,
    switchToFullText: view.switchToFullText,
  });
  if (drafts.booting) return <p>booting</p>;
  return (
    <div>
      <p data-testid="target">{view.selection?.paragraphId ?? "none"}</p>
      <textarea
        aria-label="text"
        value={drafts.content}
        onChange={(event) => drafts.handleChange(event.target.value)}
      />
      <button onClick={() => guard.handleSelectParagraph("c1", "c1p1")}>first</button>
      <button onClick={() => guard.handleSelectParagraph("c1", "c1p2")}>second</button>
      <UnsavedDialog
        open={guard.showUnsavedDialog}
        onCancel={() => guard.setShowUnsavedDialog(false)}
        onDiscard={guard.handleUnsavedDiscard}
        onSave={() => void guard.handleUnsavedSave()}
      />
    </div>
  );
}

async function openEditor() {
  const server = fixtureServer(1, 2);
  fakeRpc.responder = server.respond;
  render(<Editor docId={`guard${++docCount}`} />);
  await screen.findByTestId("target");
  fireEvent.click(screen.getByText("first"));
  await screen.findByDisplayValue("saved c1p1");
  fireEvent.change(screen.getByLabelText("text"), { target: { value: "my unsaved words" } });
  return server;
}

beforeEach(() => fakeRpc.reset());

describe("the unsaved-changes guard", () => {
  it("holds a switch while dirty; discard switches and the text is offered again on return", async () => {
    await openEditor();
    fireEvent.click(screen.getByText("second"));
    expect(screen.getByRole("dialog")).toHaveTextContent(t("editor.unsavedHint"));
    expect(screen.getByTestId("target")).toHaveTextContent("c1p1");
    fireEvent.click(screen.getByText(t("editor.discard")));
    await screen.findByDisplayValue("saved c1p2");
    expect(screen.queryByRole("dialog")).toBeNull();
    fireEvent.click(screen.getByText("first"));
    await screen.findByDisplayValue("my unsaved words");
  });

  it("keeps the dialog when the save fails, and switches when it succeeds", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const server = await openEditor();
    fireEvent.click(screen.getByText("second"));
    server.fail.add("paragraphDrafts.create");
    await act(async () => fireEvent.click(screen.getByText(t("editor.saveAndSwitch"))));
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    expect(screen.getByTestId("target")).toHaveTextContent("c1p1");
    server.fail.clear();
    await act(async () => fireEvent.click(screen.getByText(t("editor.saveAndSwitch"))));
    await screen.findByDisplayValue("saved c1p2");
    expect(server.drafts.c1p1[0].content).toBe("my unsaved words");
  });

  it("asks before the page unloads only while dirty", async () => {
    await openEditor();
    const event = new Event("beforeunload", { cancelable: true });
    window.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
  });
});

describe("the last view", () => {
  const chapters = [{ id: "c1" }];
  const paragraphs = { c1: [{ id: "p1" }] };
  it.each([
    {
      stored: { type: "paragraph", chapterId: "c1", paragraphId: "p1" },
      opens: { type: "paragraph", chapterId: "c1", paragraphId: "p1" },
    },
    { stored: { type: "paragraph", chapterId: "c1", paragraphId: "gone" }, opens: { type: "fulltext" } },
    { stored: { type: "chapter", chapterId: "c1" }, opens: { type: "chapter", chapterId: "c1" } },
    { stored: { type: "chapter", chapterId: "unknown" }, opens: { type: "fulltext" } },
    {
      stored: { type: "attachment", attachmentId: "outline" },
      opens: { type: "attachment", attachmentType: "outline" },
    },
    { stored: { type: "attachment", attachmentId: "dropped" }, opens: { type: "fulltext" } },
    { stored: null, opens: { type: "fulltext" } },
  ] as const)("$stored opens $opens", ({ stored, opens }) => {
    if (stored) saveLastView("d1", stored);
    expect(restoredView(getLastView("d1"), chapters, paragraphs, ["outline"])).toEqual(opens);
  });

  it("reads unreadable storage as no last view", () => {
    window.localStorage.setItem("lectorin:last-view", '{"data":"{oops"}');
    expect(getLastView("d1")).toBeNull();
  });
});

describe("useIsMobile", () => {
  function Width() {
    return <p>{useIsMobile() ? "narrow" : "wide"}</p>;
  }

  it.each([
    { width: 1023, shown: "narrow" },
    { width: 1024, shown: "wide" },
  ])("a window $width px wide is $shown, and follows a resize", ({ width, shown }) => {
    let current = width;
    const listeners = new Set<() => void>();
    vi.stubGlobal("matchMedia", (query: string) => ({
      get matches() {
        return current <= Number(/max-width: (\d+)px/.exec(query)?.[1]);
      },
      addEventListener: (_: string, listener: () => void) => listeners.add(listener),
      removeEventListener: (_: string, listener: () => void) => listeners.delete(listener),
    }));
    render(<Width />);
    expect(screen.getByText(shown)).toBeInTheDocument();
    current = width === 1023 ? 1024 : 1023;
    act(() => listeners.forEach((listener) => listener()));
    expect(screen.getByText(shown === "narrow" ? "wide" : "narrow")).toBeInTheDocument();
    vi.unstubAllGlobals();
  });
});
