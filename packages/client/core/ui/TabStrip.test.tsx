import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { TabStrip } from "./TabStrip";

const KEYS = ["v3", "v2", "v1"];

function Tabs({
  initial = "v2",
  onMenu = vi.fn(),
}: {
  initial?: string;
  onMenu?: (key: string, index: number, at: { x: number; y: number }) => void;
}) {
  const [keys, setKeys] = useState(KEYS);
  const [selected, setSelected] = useState(initial);
  return (
    <>
      <TabStrip
        label="版本"
        idBase="versions"
        panelId="text"
        entries={keys.map((key) => ({ key, label: key, selected: key === selected }))}
        onSelect={setSelected}
        onClose={(key) => {
          const rest = keys.filter((held) => held !== key);
          setKeys(rest);
          if (key === selected) setSelected(rest[0]);
        }}
        onMenu={onMenu}
      />
      <div role="tabpanel" id="text" />
    </>
  );
}

const tab = (name: string) => screen.getByRole("tab", { name });

describe("a row of tabs by keyboard", () => {
  it("is one Tab stop, on the chosen tab, which controls the panel", () => {
    render(<Tabs />);
    expect(screen.getByRole("tablist", { name: "版本" })).toBeInTheDocument();
    expect(screen.getAllByRole("tab").map((element) => element.tabIndex)).toEqual([-1, 0, -1]);
    expect(tab("v2")).toHaveAttribute("aria-selected", "true");
    expect(tab("v2")).toHaveAttribute("aria-controls", "text");
  });

  it.each([
    { key: "ArrowRight", from: "v2", to: "v1" },
    { key: "ArrowRight", from: "v1", to: "v3" },
    { key: "ArrowLeft", from: "v3", to: "v1" },
    { key: "Home", from: "v1", to: "v3" },
    { key: "End", from: "v3", to: "v1" },
  ])("$key moves the focus from $from to $to without choosing it", ({ key, from, to }) => {
    render(<Tabs />);
    act(() => tab(from).focus());
    fireEvent.keyDown(tab(from), { key });
    expect(document.activeElement).toBe(tab(to));
    expect(tab(to).tabIndex).toBe(0);
    expect(tab("v2")).toHaveAttribute("aria-selected", "true");
  });

  it.each(["Enter", " "])("%j chooses the focused tab", (key) => {
    render(<Tabs />);
    fireEvent.keyDown(tab("v1"), { key });
    expect(tab("v1")).toHaveAttribute("aria-selected", "true");
  });

  it("Delete closes the focused tab, and the focus goes to the tab chosen then", () => {
    render(<Tabs />);
    act(() => tab("v2").focus());
    fireEvent.keyDown(tab("v2"), { key: "Delete" });
    expect(screen.queryByRole("tab", { name: "v2" })).toBeNull();
    return vi.waitFor(() => expect(document.activeElement).toBe(tab("v3")));
  });

  it.each([{ key: "F10", shiftKey: true }, { key: "ContextMenu" }])(
    "$key opens the tab menu at the tab",
    (press) => {
      const onMenu = vi.fn();
      render(<Tabs onMenu={onMenu} />);
      fireEvent.keyDown(tab("v1"), press);
      expect(onMenu).toHaveBeenCalledWith("v1", 2, { x: 0, y: 0 });
    },
  );
});
