import { fireEvent, render, screen } from "@testing-library/react";
import { t } from "../../core/i18n/t";
import { EditorPanel, type EditorPanelProps } from "./EditorPanel";

function props(overrides: Partial<EditorPanelProps>): EditorPanelProps {
  return {
    isEditable: true,
    selectionContext: true,
    contentLoading: false,
    content: "",
    onChange: vi.fn(),
    displayContent: "",
    editingAttachmentId: null,
    editingAttachmentName: "",
    activeDrafts: [],
    activeCurrentDraftId: "",
    draftsHasMore: false,
    onExpandDrafts: vi.fn(),
    onSelectDraft: vi.fn(),
    onDeleteDraft: vi.fn(),
    onDeleteDrafts: vi.fn(),
    dirty: false,
    saving: false,
    doSave: vi.fn(),
    ...overrides,
  };
}

describe("a text whose versions failed to load", () => {
  it("stays closed with the reason and a retry, then takes the focus back when they load", () => {
    const onRetryVersions = vi.fn();
    const failed = props({ versionsFailed: true, onRetryVersions });
    const { rerender } = render(<EditorPanel {...failed} />);
    expect(screen.getByRole("alert")).toHaveTextContent(t("editor.versionsFailed"));
    expect(screen.getByRole("textbox")).toBeDisabled();
    expect(screen.queryByText(t("drafts.noHistory"))).toBeNull();

    const retry = screen.getByRole("button", { name: t("common.retry") });
    retry.focus();
    fireEvent.click(retry);
    expect(onRetryVersions).toHaveBeenCalledTimes(1);

    // Loading again: the button waits, keeping the focus.
    rerender(<EditorPanel {...failed} contentLoading />);
    const waiting = screen.getByRole("button", { name: t("common.loading") });
    expect(waiting).toHaveAttribute("aria-disabled", "true");
    expect(waiting).toHaveFocus();
    fireEvent.click(waiting);
    expect(onRetryVersions).toHaveBeenCalledTimes(1);

    rerender(<EditorPanel {...props({ content: "loaded at last", onRetryVersions })} />);
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByRole("textbox")).toHaveFocus();
    expect(screen.getByRole("textbox")).toHaveValue("loaded at last");
  });
});

describe("the find bar", () => {
  beforeAll(() => {
    // jsdom lays nothing out; the marks only need to be placed somewhere.
    globalThis.ResizeObserver ??= class {
      observe() {}
      disconnect() {}
    } as unknown as typeof ResizeObserver;
  });

  const text = "林远推开门。Lin 林远回头，林远走了。";

  function openFind(overrides: Partial<EditorPanelProps>) {
    const onFindClose = vi.fn();
    const view = render(
      <EditorPanel {...props({ content: text, findOpen: true, onFindClose, ...overrides })} />,
    );
    const field = screen.getByRole("textbox", { name: t("search.find") });
    return { ...view, field, onFindClose };
  }
  const count = () => screen.getByRole("status").textContent;

  it("steps through the matches with Enter and Shift+Enter, selecting each in the text", () => {
    const { field } = openFind({});
    expect(field).toHaveFocus();
    fireEvent.change(field, { target: { value: "林远" } });
    expect(count()).toBe("1 / 3");
    const textarea = document.querySelector<HTMLTextAreaElement>(".editor-textarea textarea")!;
    expect([textarea.selectionStart, textarea.selectionEnd]).toEqual([0, 2]);

    fireEvent.keyDown(field, { key: "Enter" });
    expect(count()).toBe("2 / 3");
    expect(textarea.selectionStart).toBe(10);
    fireEvent.keyDown(field, { key: "Enter", shiftKey: true });
    fireEvent.keyDown(field, { key: "Enter", shiftKey: true });
    expect(count()).toBe("3 / 3");
    expect(document.querySelector(".find-hit-current")?.textContent).toBe("林远");
    expect(document.querySelectorAll(".find-hit")).toHaveLength(3);
  });

  it("counts again when case or whole words matter, and says when nothing is found", () => {
    const { field } = openFind({ content: "Cat cat concat" });
    fireEvent.change(field, { target: { value: "cat" } });
    expect(count()).toBe("1 / 3");
    fireEvent.click(screen.getByRole("button", { name: t("search.caseSensitive") }));
    expect(count()).toBe("1 / 2");
    fireEvent.click(screen.getByRole("button", { name: t("search.wholeWord") }));
    expect(count()).toBe("1 / 1");
    expect(screen.getByRole("button", { name: t("search.wholeWord") })).toHaveAttribute(
      "aria-pressed",
      "true",
    );
    fireEvent.change(field, { target: { value: "dog" } });
    expect(count()).toBe(t("search.noMatches"));
  });

  it("closes on Escape and gives the text the focus with the current match selected", () => {
    const { field, onFindClose } = openFind({});
    fireEvent.change(field, { target: { value: "林远" } });
    fireEvent.keyDown(field, { key: "Enter" });
    fireEvent.keyDown(field, { key: "Escape" });
    expect(onFindClose).toHaveBeenCalledTimes(1);
    const textarea = document.querySelector<HTMLTextAreaElement>(".editor-textarea textarea")!;
    expect(textarea).toHaveFocus();
    expect([textarea.selectionStart, textarea.selectionEnd]).toEqual([10, 12]);
  });

  it("marks the matches inside a read-only text", () => {
    const { field } = openFind({
      isEditable: false,
      content: "",
      displayContent: "# 第一章\n\n林远推开门。\n\n林远回头。",
      viewTitle: "全文",
    });
    fireEvent.change(field, { target: { value: "林远" } });
    fireEvent.keyDown(field, { key: "Enter" });
    const blocks = document.querySelectorAll(".readonly-block");
    expect(blocks[1].querySelector(".find-hit:not(.find-hit-current)")?.textContent).toBe("林远");
    expect(blocks[2].querySelector(".find-hit-current")?.textContent).toBe("林远");
    expect(blocks[2]).toHaveTextContent("林远回头。");
  });
});

describe("a range asked for by the whole-work search", () => {
  it("is selected once the text is there", () => {
    const reveal = { offset: 3, length: 2, seq: 1 };
    const { rerender } = render(<EditorPanel {...props({ content: "", contentLoading: true, reveal })} />);
    const textarea = document.querySelector<HTMLTextAreaElement>(".editor-textarea textarea")!;
    expect(textarea).not.toHaveFocus();
    rerender(<EditorPanel {...props({ content: "一二三林远五", reveal })} />);
    expect(textarea).toHaveFocus();
    expect([textarea.selectionStart, textarea.selectionEnd]).toEqual([3, 5]);
  });
});
