import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { t } from "../../core/i18n/t";
import { formatDateTime } from "../../core/ui/format";
import { DraftTabs, idsToClose, orderVersions } from "./DraftTabs";

const v = (id: string, timeCreated: string) => ({ id, content: id, timeCreated });
const three = [
  v("mid", "2026-02-02T10:00:00Z"),
  v("old", "2026-01-01T10:00:00Z"),
  v("new", "2026-03-03T10:00:00Z"),
];

function renderTabs(overrides: Partial<Parameters<typeof DraftTabs>[0]> = {}) {
  const props = {
    drafts: three,
    currentDraftId: "mid",
    onSelect: vi.fn(),
    onDelete: vi.fn(),
    onDeleteMany: vi.fn(),
    hasMore: false,
    onExpand: vi.fn(),
    idBase: "versions",
    panelId: "text",
    ...overrides,
  };
  const view = render(<DraftTabs {...props} />);
  const tabs = () => Array.from(view.container.querySelectorAll<HTMLElement>("[data-version-tab]"));
  return { props, tabs, ...view };
}

describe("version tab order", () => {
  it("puts the newest first without touching the given list", () => {
    const given = [...three];
    expect(orderVersions(given).map((draft) => draft.id)).toEqual(["new", "mid", "old"]);
    expect(given.map((draft) => draft.id)).toEqual(["mid", "old", "new"]);
  });

  it.each([
    { index: 0, action: "right", expected: ["mid", "old"] },
    { index: 1, action: "right", expected: ["old"] },
    { index: 2, action: "right", expected: [] },
    { index: 0, action: "others", expected: ["mid", "old"] },
    { index: 1, action: "others", expected: ["new", "old"] },
  ] as const)("$action of tab $index closes $expected", ({ index, action, expected }) => {
    expect(idsToClose(orderVersions(three), index, action)).toEqual(expected);
  });

  it("labels the tabs by date, marks the current one and selects on click", () => {
    const { tabs, props } = renderTabs();
    expect(tabs().map((tab) => tab.firstElementChild?.textContent)).toEqual(
      ["2026-03-03T10:00:00Z", "2026-02-02T10:00:00Z", "2026-01-01T10:00:00Z"].map(formatDateTime),
    );
    expect(tabs().map((tab) => tab.classList.contains("active"))).toEqual([false, true, false]);
    fireEvent.click(tabs()[2]);
    expect(props.onSelect).toHaveBeenCalledWith(three[1]);
  });

  it("says there is no history for a paragraph without versions", () => {
    renderTabs({ drafts: [] });
    expect(screen.getByText(t("drafts.noHistory"))).toBeInTheDocument();
  });
});

describe("deleting versions", () => {
  it("asks before deleting one version and does not select it", () => {
    const { tabs, props } = renderTabs();
    fireEvent.click(tabs()[0].querySelector(".tab-close")!);
    expect(props.onSelect).not.toHaveBeenCalled();
    expect(screen.getByText(t("drafts.deleteConfirm"))).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: t("common.delete") }));
    expect(props.onDelete).toHaveBeenCalledWith("new");
    expect(screen.queryByText(t("drafts.deleteConfirm"))).toBeNull();
  });

  it("shows the expand tab after the versions; it opens no tab menu", () => {
    const { container, props } = renderTabs({ hasMore: true });
    const more = container.querySelector(".tab-more")!;
    expect(more.previousElementSibling?.lastElementChild?.getAttribute("data-version-tab")).toBe("2");
    fireEvent.contextMenu(more);
    expect(container.ownerDocument.querySelector(".tab-menu")).toBeNull();
    fireEvent.click(more);
    expect(props.onExpand).toHaveBeenCalledTimes(1);
  });

  it.each([
    { tab: 0, right: 2, others: 2, rightDisabled: false },
    { tab: 2, right: 0, others: 2, rightDisabled: true },
  ])(
    "right-clicking tab $tab offers $right to the right and $others others",
    ({ tab, right, rightDisabled }) => {
      const { tabs } = renderTabs();
      fireEvent.contextMenu(tabs()[tab], { clientX: 40, clientY: 30 });
      const rows = screen.getAllByRole("menuitem");
      expect(rows.map((row) => row.textContent)).toEqual([t("tabMenu.closeRight"), t("tabMenu.closeOthers")]);
      expect(rows[0].classList.contains("menu-item-disabled")).toBe(rightDisabled);
      expect(rows[1].classList.contains("menu-item-disabled")).toBe(false);
      if (!rightDisabled) {
        fireEvent.click(rows[0]);
        expect(
          screen.getByText(t("tabMenu.closeRightConfirm", { count: right, noun: t("tabMenu.nounDraft") })),
        ).toBeInTheDocument();
      }
    },
  );

  it.each([
    { many: true, expected: [[["mid", "old"]]] },
    { many: false, expected: [["mid"], ["old"]] },
  ])("close-others after confirming (onDeleteMany given: $many)", ({ many, expected }) => {
    const onDelete = vi.fn();
    const onDeleteMany = vi.fn();
    const { tabs } = renderTabs({ onDelete, onDeleteMany: many ? onDeleteMany : undefined });
    fireEvent.contextMenu(tabs()[0], { clientX: 40, clientY: 30 });
    fireEvent.click(screen.getByText(t("tabMenu.closeOthers")));
    fireEvent.click(screen.getByRole("button", { name: t("common.confirm") }));
    expect((many ? onDeleteMany : onDelete).mock.calls).toEqual(expected);
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("comparing from a version tab", () => {
  it("marks the current version on its tab", () => {
    const { tabs } = renderTabs();
    expect(tabs().map((tab) => tab.querySelector(".version-current-mark")?.textContent ?? null)).toEqual([
      null,
      t("drafts.current"),
      null,
    ]);
  });

  it.each([
    { tab: 0, disabled: false, expected: ["new", "mid"] },
    { tab: 2, disabled: false, expected: ["old", "mid"] },
    { tab: 1, disabled: true, expected: null },
  ])("compares tab $tab with the current one (disabled: $disabled)", ({ tab, disabled, expected }) => {
    const onCompare = vi.fn();
    const { tabs } = renderTabs({ onCompare });
    fireEvent.contextMenu(tabs()[tab], { clientX: 40, clientY: 30 });
    const row = screen.getByRole("menuitem", { name: t("compare.withCurrent") });
    expect(row.classList.contains("menu-item-disabled")).toBe(disabled);
    fireEvent.click(row);
    if (expected) expect(onCompare).toHaveBeenCalledWith(...expected, tabs()[tab]);
    else expect(onCompare).not.toHaveBeenCalled();
  });

  it.each([
    { tab: 0, pick: "2026-01-01T10:00:00Z", expected: ["old", "new"] },
    { tab: 2, pick: "2026-03-03T10:00:00Z", expected: ["old", "new"] },
    { tab: 2, pick: "2026-02-02T10:00:00Z", expected: ["old", "mid"] },
  ])("compares tab $tab with the one picked, older to newer", ({ tab, pick, expected }) => {
    const onCompare = vi.fn();
    const { tabs } = renderTabs({ onCompare });
    fireEvent.contextMenu(tabs()[tab], { clientX: 40, clientY: 30 });
    fireEvent.click(screen.getByRole("menuitem", { name: t("compare.withOther") }));
    const dialog = screen.getByRole("dialog");
    const choices = Array.from(dialog.querySelectorAll(".version-picker-item"));
    expect(choices).toHaveLength(2);
    expect(choices.map((choice) => choice.firstElementChild?.textContent)).not.toContain(
      tabs()[tab].firstElementChild?.textContent,
    );
    fireEvent.click(
      choices.find((choice) => choice.firstElementChild?.textContent === formatDateTime(pick))!,
    );
    expect(onCompare).toHaveBeenCalledWith(...expected, tabs()[tab]);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("opens the tab's menu from the keyboard and offers no comparison without a handler", () => {
    const { tabs, unmount } = renderTabs({ onCompare: vi.fn() });
    fireEvent.keyDown(tabs()[0], { key: "F10", shiftKey: true });
    expect(screen.getByRole("menuitem", { name: t("compare.withCurrent") })).toBeInTheDocument();
    unmount();
    const plain = renderTabs();
    fireEvent.keyDown(plain.tabs()[0], { key: "ContextMenu" });
    expect(screen.getAllByRole("menuitem").map((row) => row.textContent)).toEqual([
      t("tabMenu.closeRight"),
      t("tabMenu.closeOthers"),
    ]);
  });
});
