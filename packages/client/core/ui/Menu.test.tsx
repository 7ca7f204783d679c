import { fireEvent, render, screen } from "@testing-library/react";
import { useRef, useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { Menu, type MenuEntry } from "./Menu";

function Harness({ entries }: { entries: MenuEntry[] }) {
  const [open, setOpen] = useState(true);
  const anchor = useRef<HTMLButtonElement>(null);
  return (
    <>
      <button type="button" ref={anchor} onClick={() => setOpen(true)}>
        ⋯
      </button>
      {open ? <Menu entries={entries} anchor={anchor} label="操作" onClose={() => setOpen(false)} /> : null}
      <button type="button">next</button>
    </>
  );
}

const actions = (onRename = vi.fn(), onDelete = vi.fn()): MenuEntry[] => [
  { label: "上移", disabled: true, onSelect: vi.fn() },
  { label: "改名", onSelect: onRename },
  { separator: true },
  { label: "删除", danger: true, onSelect: onDelete },
];

const focusedName = () => document.activeElement?.textContent;

describe("a drop-down menu by keyboard", () => {
  it("starts on the first item it can carry out, and the arrows go round", () => {
    render(<Harness entries={actions()} />);
    expect(focusedName()).toBe("改名");
    const menu = screen.getByRole("menu", { name: "操作" });
    fireEvent.keyDown(menu, { key: "ArrowDown" });
    expect(focusedName()).toBe("删除");
    fireEvent.keyDown(menu, { key: "ArrowDown" });
    expect(focusedName()).toBe("上移");
    fireEvent.keyDown(menu, { key: "ArrowUp" });
    expect(focusedName()).toBe("删除");
    fireEvent.keyDown(menu, { key: "Home" });
    expect(focusedName()).toBe("上移");
    fireEvent.keyDown(menu, { key: "End" });
    expect(focusedName()).toBe("删除");
  });

  it("starts on the chosen one of a group of choices", () => {
    render(
      <Harness
        entries={[
          {
            group: "主题",
            items: [
              { label: "日间", checked: false, onSelect: vi.fn() },
              { label: "夜间", checked: true, onSelect: vi.fn() },
            ],
          },
        ]}
      />,
    );
    expect(screen.getByRole("group", { name: "主题" })).toBeInTheDocument();
    expect(document.activeElement).toBe(screen.getByRole("menuitemradio", { name: "夜间", checked: true }));
  });

  it.each(["Escape", "Tab"])("%s closes it and gives the focus back to its control", (key) => {
    render(<Harness entries={actions()} />);
    fireEvent.keyDown(screen.getByRole("menu"), { key });
    expect(screen.queryByRole("menu")).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "⋯" }));
  });

  it("carries out an item after the focus is back on its control, and closes", () => {
    const onRename = vi.fn(() => focusedName());
    render(<Harness entries={actions(onRename)} />);
    fireEvent.click(screen.getByRole("menuitem", { name: "改名" }));
    expect(onRename).toHaveReturnedWith("⋯");
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("does nothing for a disabled item and stays open", () => {
    const entries = actions();
    render(<Harness entries={entries} />);
    fireEvent.click(screen.getByRole("menuitem", { name: "上移" }));
    expect((entries[0] as { onSelect: () => void }).onSelect).not.toHaveBeenCalled();
    expect(screen.getByRole("menu")).toBeInTheDocument();
  });
});
