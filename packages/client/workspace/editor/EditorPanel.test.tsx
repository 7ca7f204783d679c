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
