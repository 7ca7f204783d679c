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
    if (action === "chapters.create") return { id: "c3", title: payload.title };
    if (action === "paragraphs.create") return { id: "c1p4", name: payload.name, currentDraftId: "" };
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
const openMenu = (row: HTMLElement) =>
  fireEvent.click(within(row).getByRole("button", { name: /Actions for|的操作/ }));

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

describe("the chapters as a tree, by keyboard", () => {
  const row = (name: string | RegExp) => screen.getByRole("treeitem", { name });
  const press = (key: string, extra: object = {}) =>
    act(() => {
      fireEvent.keyDown(document.activeElement!, { key, ...extra });
    });
  const focusedRow = () => document.activeElement?.getAttribute("data-tree-key");

  it("is one Tab stop named by its heading, its chapters closed", async () => {
    await openSidebar();
    expect(screen.getByRole("tree", { name: t("sidebar.chapters") })).toBeInTheDocument();
    const chapters = screen.getAllByRole("treeitem");
    expect(chapters.map((chapter) => [chapter.tabIndex, chapter.getAttribute("aria-expanded")])).toEqual([
      [0, "false"],
      [-1, "false"],
    ]);
    expect(row(/Chapter 1/)).toHaveAccessibleName(`Chapter 1 ${t("sidebar.wordCount", { n: 27 })}`);
  });

  it("walks the rows with the arrows: Right opens a chapter, Left closes it or goes up to it", async () => {
    await openSidebar();
    act(() => row(/Chapter 1/).focus());
    await press("ArrowRight");
    expect(row(/Chapter 1/)).toHaveAttribute("aria-expanded", "true");
    expect(focusedRow()).toBe("c:c1");
    await press("ArrowRight");
    expect(focusedRow()).toBe("p:c1p1");
    await press("ArrowDown");
    await press("ArrowDown");
    await press("ArrowDown");
    expect(focusedRow()).toBe("add:c1");
    await press("ArrowDown");
    expect(focusedRow()).toBe("c:c2");
    await press("Home");
    await press("ArrowDown");
    expect(focusedRow()).toBe("p:c1p1");
    await press("ArrowLeft");
    expect(focusedRow()).toBe("c:c1");
    await press("ArrowLeft");
    expect(row(/Chapter 1/)).toHaveAttribute("aria-expanded", "false");
    await press("End");
    expect(focusedRow()).toBe("c:c2");
    // The row last focused is the one Tab comes back to.
    expect(row(/Chapter 2/).tabIndex).toBe(0);
  });

  it("Enter opens what a row shows", async () => {
    const { props } = await openSidebar();
    act(() => row(/Chapter 1/).focus());
    await press("Enter");
    expect(props.onSelectChapter).toHaveBeenCalledWith("c1");
    expect(row(/Chapter 1/)).toHaveAttribute("aria-expanded", "true");
    await press("ArrowDown");
    await press("ArrowDown");
    await press("Enter");
    expect(props.onSelectParagraph).toHaveBeenCalledWith("c1", "c1p2");
  });

  it("marks the paragraph being edited and the chapter shown", async () => {
    await openSidebar({ selectedParagraphId: "c2p1", viewingFullText: false });
    expect(await screen.findByRole("treeitem", { selected: true })).toHaveAttribute(
      "data-tree-key",
      "p:c2p1",
    );
    expect(row(/Chapter 2/)).toHaveAttribute("aria-expanded", "true");
    expect(screen.getByRole("treeitem", { selected: true }).tabIndex).toBe(0);
  });

  it.each([
    { key: "F2", shows: () => screen.getByRole("textbox", { name: t("sidebar.rename") }) },
    {
      key: "Delete",
      shows: () => screen.getByText(t("sidebar.deleteChapterConfirm", { name: "Chapter 1" })),
    },
    { key: "F10", shiftKey: true, shows: () => screen.getByRole("menu") },
  ])("$key on a chapter", async ({ key, shiftKey, shows }) => {
    await openSidebar();
    act(() => row(/Chapter 1/).focus());
    await press(key, { shiftKey });
    expect(shows()).toBeInTheDocument();
  });

  it("a chapter just created takes the focus; a paragraph just created is handed to the page", async () => {
    const onParagraphCreated = vi.fn();
    await openSidebar({ onParagraphCreated });
    fireEvent.click(screen.getByRole("button", { name: `+ ${t("sidebar.newChapter")}` }));
    const field = await screen.findByRole("textbox", { name: t("sidebar.newChapter") });
    fireEvent.change(field, { target: { value: "第三章" } });
    await act(async () => fireEvent.keyDown(field, { key: "Enter" }));
    await vi.waitFor(() => expect(focusedRow()).toBe("c:c3"));

    act(() => row(/Chapter 1/).focus());
    await press("ArrowRight");
    await press("End");
    await press("ArrowUp");
    await press("ArrowUp");
    expect(focusedRow()).toBe("add:c1");
    await press("Enter");
    const name = await screen.findByRole("textbox", { name: t("sidebar.newParagraph") });
    fireEvent.change(name, { target: { value: "结尾" } });
    await act(async () => fireEvent.keyDown(name, { key: "Enter" }));
    expect(onParagraphCreated).toHaveBeenCalledWith("c1", "c1p4");
  });

  it("Escape closes a new chapter's field and gives the focus back to its button", async () => {
    await openSidebar();
    fireEvent.click(screen.getByRole("button", { name: `+ ${t("sidebar.newChapter")}` }));
    const field = await screen.findByRole("textbox", { name: t("sidebar.newChapter") });
    act(() => field.focus());
    fireEvent.keyDown(field, { key: "Escape" });
    await vi.waitFor(() =>
      expect(document.activeElement).toBe(
        screen.getByRole("button", { name: `+ ${t("sidebar.newChapter")}` }),
      ),
    );
  });
});
