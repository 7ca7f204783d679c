import { fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { t } from "../i18n/t";
import { placeInWindow, TabContextMenu, tabMenuCounts, type TabMenuState } from "./TabContextMenu";

describe("placing the tab menu", () => {
  const window = { width: 1000, height: 600 };
  const panel = { width: 150, height: 80 };
  it.each([
    { pointer: { x: 100, y: 100 }, expected: { left: 100, top: 100 } },
    { pointer: { x: 980, y: 100 }, expected: { left: 842, top: 100 } },
    { pointer: { x: 100, y: 590 }, expected: { left: 100, top: 512 } },
    { pointer: { x: 999, y: 599 }, expected: { left: 842, top: 512 } },
  ])("opened at $pointer.x,$pointer.y it sits at $expected.left,$expected.top", ({ pointer, expected }) => {
    expect(placeInWindow(pointer, panel, window)).toEqual(expected);
  });

  it("never goes past the left or top edge of a tiny window", () => {
    expect(placeInWindow({ x: 50, y: 50 }, panel, { width: 100, height: 60 })).toEqual({ left: 0, top: 0 });
  });

  it.each([
    { total: 3, index: 0, expected: { right: 2, others: 2 } },
    { total: 3, index: 2, expected: { right: 0, others: 2 } },
    { total: 1, index: 0, expected: { right: 0, others: 0 } },
  ])("$total tabs, tab $index", ({ total, index, expected }) => {
    expect(tabMenuCounts(total, index)).toEqual(expected);
  });
});

function Harness({
  initial,
  onCloseRight,
}: {
  initial: TabMenuState;
  onCloseRight: (index: number) => void;
}) {
  const [state, setState] = useState<TabMenuState | null>(initial);
  return (
    <>
      <button type="button">outside</button>
      <TabContextMenu
        state={state}
        total={3}
        noun="versions"
        onChange={setState}
        onCloseRight={onCloseRight}
        onCloseOthers={() => {}}
        anchor={{ current: null }}
      />
    </>
  );
}

describe("the tab menu", () => {
  const opened: TabMenuState = { x: 10, y: 10, index: 0, stage: "menu", action: "right" };

  it("closes on a left click outside it, not on a click inside", () => {
    render(<Harness initial={opened} onCloseRight={vi.fn()} />);
    fireEvent.click(document.querySelector(".tab-menu")!);
    expect(document.querySelector(".tab-menu")).not.toBeNull();
    fireEvent.click(screen.getByText("outside"), { button: 2 });
    expect(document.querySelector(".tab-menu")).not.toBeNull();
    fireEvent.click(screen.getByText("outside"));
    expect(document.querySelector(".tab-menu")).toBeNull();
  });

  it("a row with nothing to close does nothing", () => {
    render(<Harness initial={{ ...opened, index: 2 }} onCloseRight={vi.fn()} />);
    fireEvent.click(screen.getByText(t("tabMenu.closeRight")));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("confirms before closing and then carries out the action", () => {
    const onCloseRight = vi.fn();
    render(<Harness initial={opened} onCloseRight={onCloseRight} />);
    fireEvent.click(screen.getByText(t("tabMenu.closeRight")));
    expect(screen.getByRole("dialog")).toHaveTextContent(
      t("tabMenu.closeRightConfirm", { count: 2, noun: "versions" }),
    );
    fireEvent.click(screen.getByRole("button", { name: t("common.confirm") }));
    expect(onCloseRight).toHaveBeenCalledWith(0);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("a click anywhere else dismisses the confirmation", () => {
    const onCloseRight = vi.fn();
    render(<Harness initial={{ ...opened, stage: "confirm" }} onCloseRight={onCloseRight} />);
    fireEvent.click(screen.getByRole("dialog"));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(onCloseRight).not.toHaveBeenCalled();
  });
});
