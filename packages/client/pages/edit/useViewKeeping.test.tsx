import { act, fireEvent, render, screen } from "@testing-library/react";
import { getDraftSnapshot } from "../../data/draft/snapshots";
import { useDraftManager } from "../../data/draft/useDraftManager";
import { deleteChapter } from "../../data/stores/ChapterStore";
import { saveLastView, type LastView } from "../../data/view/lastView";
import { useViewMode } from "../../data/view/useViewMode";
import { fakeRpc } from "../../test/fakeRpc";
import { fixtureServer } from "../../test/fixtureServer";
import { useViewKeeping } from "./useViewKeeping";

vi.mock("../../core/rpc/rpc", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  rpc: (action: string, payload?: object) => fakeRpc.rpc(action, payload),
}));

let docCount = 0;

// The edit page's view keeping over the data layer, without its panels.
function Page({ docId }: { docId: string }) {
  const mode = useViewMode(docId, null);
  const drafts = useDraftManager(docId, null, mode.view);
  useViewKeeping({
    docId,
    booting: drafts.booting,
    view: mode.view,
    selectionContext: mode.selectionContext,
    chapters: drafts.chapters,
    paragraphsByChapter: drafts.paragraphsByChapter,
    template: null,
    clearView: mode.clearView,
    switchToParagraph: mode.switchToParagraph,
    switchToChapter: mode.switchToChapter,
    switchToAttachment: mode.switchToAttachment,
    switchToFullText: mode.switchToFullText,
  });
  if (drafts.booting) return <p>booting</p>;
  return (
    <div>
      <p data-testid="view">{mode.selectionContext ?? "none"}</p>
      <textarea
        aria-label="text"
        value={drafts.content}
        onChange={(e) => drafts.handleChange(e.target.value)}
      />
    </div>
  );
}

beforeEach(() => fakeRpc.reset());

describe("keeping the view when its chapter is deleted", () => {
  it.each<{ name: string; chapters: number; shown: LastView; context: string }>([
    {
      name: "a paragraph of it, with unsaved words",
      chapters: 2,
      shown: { type: "paragraph", chapterId: "c1", paragraphId: "c1p1" },
      context: "paragraph",
    },
    {
      name: "the last chapter itself",
      chapters: 1,
      shown: { type: "chapter", chapterId: "c1" },
      context: "chapter",
    },
  ])("falls back to the full text from $name", async ({ chapters, shown, context }) => {
    fakeRpc.responder = fixtureServer(chapters, 1).respond;
    const docId = `kept${++docCount}`;
    saveLastView(docId, shown);
    render(<Page docId={docId} />);
    await screen.findByText(context);
    if (context === "paragraph") {
      await screen.findByDisplayValue("saved c1p1");
      // Typed, and the chapter goes before the snapshot's timer fires.
      fireEvent.change(screen.getByLabelText("text"), { target: { value: "unsaved words" } });
    }
    await act(async () => deleteChapter(docId, "c1"));
    await screen.findByText("fulltext");
    const kept = getDraftSnapshot(docId, "p:c1/c1p1")?.content ?? null;
    expect(kept).toBe(context === "paragraph" ? "unsaved words" : null);
  });
});
