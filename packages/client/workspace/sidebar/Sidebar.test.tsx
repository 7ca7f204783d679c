import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { t } from "../../core/i18n/t";
import { fixtureServer } from "../../test/fixtureServer";
import { fakeRpc } from "../../test/fakeRpc";
import { loadChapters } from "../../data/stores/ChapterStore";
import { Sidebar, type SidebarProps } from "./Sidebar";

vi.mock("../../core/rpc/rpc", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  rpc: (action: string, payload?: object) => fakeRpc.rpc(action, payload),
}));

let docCount = 0;

// Two chapters of three unnamed paragraphs, each with one version "saved c1p1" and so on (9 characters).
async function openSidebar(overrides: Partial<SidebarProps> = {}) {
  const docId = `d${++docCount}`;
  const server = fixtureServer(2, 3);
  const calls: string[] = [];
  fakeRpc.responder = (action, payload) => {
    calls.push(action);
    if (action === "documents.reorderChapters" || action === "paragraphs.reorder") return undefined;
    return server.respond(action, payload);
  };
  await act(() => loadChapters(docId));
  const props: SidebarProps = {
    docId,
    doc: { id: docId, title: "晚潮", description: "", templateId: "novel", timeCreated: "", timeUpdated: "" },
    template: null,
    open: true,
    selectedParagraphId: null,
    viewingChapterId: null,
    viewingFullText: true,
    editingAttachmentId: null,
    onNavigateHome: vi.fn(),
    onSelectParagraph: vi.fn(),
    onSelectChapter: vi.fn(),
    onSelectAttachment: vi.fn(),
    onSelectFullText: vi.fn(),
    ...overrides,
  };
  const view = render(<Sidebar {...props} />);
  await screen.findByText(t("sidebar.fulltextCount", { n: 54 }));
  return { props, calls, ...view };
}

const chapterRow = (title: string) => screen.getByText(title).closest(".chapter-row") as HTMLElement;
const openMenu = (row: HTMLElement) => fireEvent.click(within(row).getByRole("button", { name: /menu/ }));

beforeEach(() => fakeRpc.reset());

describe("sidebar", () => {
  it("shows the document, full-text and chapter counts once everything is loaded", async () => {
    await openSidebar();
    expect(screen.getByText("晚潮")).toBeInTheDocument();
    for (const title of ["Chapter 1", "Chapter 2"]) {
      expect(within(chapterRow(title)).getByText(t("sidebar.wordCount", { n: 27 }))).toBeInTheDocument();
    }
  });

  it("labels unnamed paragraphs by position, in the row and the deletion question", async () => {
    const { container } = await openSidebar();
    fireEvent.click(screen.getByText("Chapter 2"));
    const third = container.querySelector<HTMLElement>('[data-paragraph-id="c2p3"]')!;
    expect(third).toHaveTextContent(t("sidebar.paragraphN", { n: 3 }));
    expect(third).toHaveTextContent(t("sidebar.wordCount", { n: 9 }));
    openMenu(third);
    fireEvent.click(within(third).getByText(t("common.delete")));
    expect(screen.getByRole("dialog")).toHaveTextContent(
      t("sidebar.deleteParagraphConfirm", { name: t("sidebar.paragraphN", { n: 3 }) }),
    );
  });

  it.each([
    { chapter: "Chapter 1", entry: "sidebar.moveUp", reorders: false },
    { chapter: "Chapter 2", entry: "sidebar.moveDown", reorders: false },
    { chapter: "Chapter 1", entry: "sidebar.moveDown", reorders: true },
    { chapter: "Chapter 2", entry: "sidebar.moveUp", reorders: true },
  ])("$entry on $chapter reorders: $reorders", async ({ chapter, entry, reorders }) => {
    const { calls } = await openSidebar();
    const row = chapterRow(chapter);
    openMenu(row);
    const item = within(row).getByText(t(entry)).closest(".menu-item")!;
    expect(item.getAttribute("aria-disabled") === "true").toBe(!reorders);
    await act(async () => fireEvent.click(item));
    expect(calls.includes("documents.reorderChapters")).toBe(reorders);
    if (reorders) {
      const call = fakeRpc.calls.find((held) => held.action === "documents.reorderChapters")!;
      expect(call.payload.chapterOrder).toEqual(["c2", "c1"]);
    }
  });

  it("keeps at most one row menu open", async () => {
    await openSidebar();
    openMenu(chapterRow("Chapter 1"));
    expect(screen.getAllByRole("menu")).toHaveLength(1);
    openMenu(chapterRow("Chapter 2"));
    expect(screen.getAllByRole("menu")).toHaveLength(1);
    expect(within(chapterRow("Chapter 2")).getByRole("menu")).toBeInTheDocument();
    openMenu(chapterRow("Chapter 2"));
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("asks before deleting a chapter, naming it", async () => {
    await openSidebar();
    const row = chapterRow("Chapter 1");
    openMenu(row);
    fireEvent.click(within(row).getByText(t("sidebar.deleteChapter")));
    expect(screen.queryByRole("menu")).toBeNull();
    expect(screen.getByRole("dialog")).toHaveTextContent(
      t("sidebar.deleteChapterConfirm", { name: "Chapter 1" }),
    );
    fireEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: t("common.cancel") }));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("selects what the writer clicks", async () => {
    const { props } = await openSidebar();
    fireEvent.click(screen.getByText("Chapter 1"));
    expect(props.onSelectChapter).toHaveBeenCalledWith("c1");
    fireEvent.click(screen.getByText(t("sidebar.paragraphN", { n: 2 })));
    expect(props.onSelectParagraph).toHaveBeenCalledWith("c1", "c1p2");
    fireEvent.click(screen.getByText(t("sidebar.fulltext")));
    expect(props.onSelectFullText).toHaveBeenCalledTimes(1);
  });
});
