import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { t } from "../../core/i18n/t";
import { getDraftSnapshot } from "../draft/snapshots";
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
      <p data-testid="state">{drafts.dirty ? "unsaved" : "clean"}</p>
      <button onClick={() => guard.handleSelectParagraph("c1", "c1p1")}>first</button>
      <button onClick={() => guard.handleSelectParagraph("c1", "c1p2")}>second</button>
      <button onClick={() => guard.handleDeleteDraft(OLDER.id)}>delete older</button>
      <button onClick={() => void drafts.doSave()}>save</button>
      <UnsavedDialog
        open={guard.showUnsavedDialog}
        saving={drafts.saving}
        onCancel={() => guard.setShowUnsavedDialog(false)}
        onDiscard={guard.handleUnsavedDiscard}
        onSave={() => void guard.handleUnsavedSave()}
      />
    </div>
  );
}

// An older version of c1p1, not the current one.
const OLDER = { id: "c1p1v0", content: "older c1p1", timeCreated: "2025-06-01T00:00:00.000Z" };

async function openEditor() {
  const server = fixtureServer(1, 2);
  server.drafts.c1p1.push(OLDER);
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

  it("shows the saved text after Discard while an older version is being deleted", async () => {
    await openEditor();
    fakeRpc.held.add("paragraphDrafts.delete");
    fireEvent.click(screen.getByText("delete older"));
    fireEvent.click(screen.getByText(t("editor.discard")));
    await screen.findByDisplayValue("saved c1p1");
    expect(screen.getByTestId("state")).toHaveTextContent("clean");
    await waitFor(() => expect(fakeRpc.releases).toHaveLength(1));
    await act(async () => fakeRpc.release("paragraphDrafts.delete"));
    expect(screen.getByLabelText("text")).toHaveValue("saved c1p1");
    expect(getDraftSnapshot(`guard${docCount}`, "p:c1/c1p1")?.content).toBe("my unsaved words");
  });

  it("waits with every button while its save runs, and saves once however often it is asked", async () => {
    const server = await openEditor();
    fakeRpc.held.add("paragraphDrafts.create");
    fireEvent.click(screen.getByText("second"));
    const dialog = within(screen.getByRole("dialog"));
    fireEvent.click(dialog.getByText(t("editor.saveAndSwitch")));
    const saving = await dialog.findByText(t("editor.saving"));
    for (const name of [t("common.cancel"), t("editor.discard"), t("editor.saving")]) {
      expect(dialog.getByText(name)).toHaveAttribute("aria-disabled", "true");
    }
    expect(dialog.queryByRole("button", { name: "close" })).toBeNull();
    fireEvent.click(saving);
    fireEvent.click(screen.getByText("save"));
    await waitFor(() => expect(fakeRpc.releases).toHaveLength(1));
    await act(async () => fakeRpc.release("paragraphDrafts.create"));
    await screen.findByDisplayValue("saved c1p2");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(server.drafts.c1p1.map((draft) => draft.content)).toEqual([
      "my unsaved words",
      "saved c1p1",
      "older c1p1",
    ]);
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

  // The shell's smallest window, 960 px, keeps the wide arrangement.
  it.each([
    { width: 959, shown: "narrow" },
    { width: 960, shown: "wide" },
    { width: 1023, shown: "wide" },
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
    current = shown === "narrow" ? 960 : 959;
    act(() => listeners.forEach((listener) => listener()));
    expect(screen.getByText(shown === "narrow" ? "wide" : "narrow")).toBeInTheDocument();
    vi.unstubAllGlobals();
  });
});
