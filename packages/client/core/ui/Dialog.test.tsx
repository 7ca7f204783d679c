import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { t } from "../i18n/t";
import { Dialog } from "./Dialog";

// A page with a button that opens a dialog of two fields; `closeRemovesOpener`
// deletes the opening button as the dialog closes (its row was deleted).
function Page({
  closeRemovesOpener = false,
  onClose,
}: {
  closeRemovesOpener?: boolean;
  onClose?: () => void;
}) {
  const [open, setOpen] = useState(false);
  const [openerShown, setOpenerShown] = useState(true);
  const close = () => {
    onClose?.();
    setOpen(false);
    if (closeRemovesOpener) setOpenerShown(false);
  };
  return (
    <>
      <button type="button">before</button>
      {openerShown ? (
        <button type="button" onClick={() => setOpen(true)}>
          open
        </button>
      ) : null}
      <button type="button" data-fallback="">
        fallback
      </button>
      <Dialog
        open={open}
        title="改名"
        onClose={close}
        returnFocus={() => document.querySelector("[data-fallback]")}
      >
        <input aria-label="first" />
        <input aria-label="last" />
      </Dialog>
    </>
  );
}

function openDialog() {
  const opener = screen.getByRole("button", { name: "open" });
  opener.focus();
  fireEvent.click(opener);
  return opener;
}

describe("a dialog and the focus", () => {
  it("is named by its title and starts on its first field", () => {
    render(<Page />);
    openDialog();
    expect(screen.getByRole("dialog", { name: "改名" })).toBeInTheDocument();
    expect(document.activeElement).toBe(screen.getByLabelText("first"));
  });

  it("keeps Tab inside, both ways round", () => {
    render(<Page />);
    openDialog();
    const close = screen.getByRole("button", { name: t("common.close") });
    const last = screen.getByLabelText("last");
    last.focus();
    fireEvent.keyDown(last, { key: "Tab" });
    expect(document.activeElement).toBe(close);
    fireEvent.keyDown(close, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(last);
  });

  it("brings back focus that wanders behind the mask", () => {
    render(<Page />);
    openDialog();
    act(() => screen.getByRole("button", { name: "before" }).focus());
    expect(screen.getByRole("dialog").contains(document.activeElement)).toBe(true);
  });

  it.each([
    { key: "Escape", composing: false, closes: true },
    { key: "Escape", composing: true, closes: false },
    { key: "Enter", composing: false, closes: false },
  ])("$key (composing: $composing) closes it: $closes", ({ key, composing, closes }) => {
    const onClose = vi.fn();
    render(<Page onClose={onClose} />);
    openDialog();
    fireEvent.keyDown(screen.getByLabelText("first"), { key, isComposing: composing });
    expect(onClose).toHaveBeenCalledTimes(closes ? 1 : 0);
    expect(screen.queryByRole("dialog") === null).toBe(closes);
  });

  it("gives the focus back to the control that opened it", () => {
    render(<Page />);
    const opener = openDialog();
    fireEvent.keyDown(screen.getByLabelText("first"), { key: "Escape" });
    expect(document.activeElement).toBe(opener);
  });

  it("gives it to the fallback when that control is gone", () => {
    render(<Page closeRemovesOpener />);
    openDialog();
    fireEvent.click(screen.getByRole("button", { name: t("common.close") }));
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "fallback" }));
  });

  it("answers Escape in the innermost of two dialogs only", () => {
    const outer = vi.fn();
    const inner = vi.fn();
    render(
      <Dialog open title="外" onClose={outer}>
        <button type="button">外层按钮</button>
        <Dialog open title="内" onClose={inner}>
          <button type="button">内层按钮</button>
        </Dialog>
      </Dialog>,
    );
    fireEvent.keyDown(screen.getByRole("button", { name: "内层按钮" }), { key: "Escape" });
    expect(inner).toHaveBeenCalledTimes(1);
    expect(outer).not.toHaveBeenCalled();
  });
});
