import { fireEvent, render, screen } from "@testing-library/react";
import { t } from "../../../core/i18n/t";
import { getStorage } from "../../../core/ui/storage";
import { Comparison } from "./Comparison";
import { COMPARE_LAYOUT_KEY } from "./layoutPreference";

const older = { id: "old", content: "清晨出门，雾很大。" };
const newer = { id: "new", content: "清早出门，雾很大。" };
const labels = new Map([
  ["old", "2026-03-07 09:05"],
  ["new", "2026-03-07 09:06"],
]);

function renderComparison(overrides: Partial<Parameters<typeof Comparison>[0]> = {}) {
  const props = {
    from: older,
    to: newer,
    labels,
    currentId: "new",
    onMakeCurrent: vi.fn(),
    onClose: vi.fn(),
    ...overrides,
  };
  return { props, ...render(<Comparison {...props} />) };
}

const layoutButton = (key: "compare.inline" | "compare.sideBySide") =>
  screen.getByRole("button", { name: t(key) });

describe("the comparison view", () => {
  it("starts at its heading, sums up the changes and offers the older side to make current", () => {
    const { props, container } = renderComparison();
    expect(document.activeElement).toBe(screen.getByRole("heading", { name: t("compare.title") }));
    expect(container.querySelector(".comparison-summary")?.textContent).toBe(
      t("compare.summary", { added: 1, removed: 1 }),
    );
    expect(container.querySelector(".comparison-to .version-current-mark")?.textContent).toBe(
      t("drafts.current"),
    );
    const restore = screen.getByRole("button", { name: t("compare.makeCurrent") });
    expect(container.querySelector(".comparison-from")?.contains(restore)).toBe(true);
    fireEvent.click(restore);
    expect(props.onMakeCurrent).toHaveBeenCalledWith(older);
  });

  it("offers to make either side current when neither is", () => {
    renderComparison({ currentId: "third" });
    expect(screen.getAllByRole("button", { name: t("compare.makeCurrent") })).toHaveLength(2);
  });

  it("switches to side by side and remembers it for the next comparison", () => {
    const first = renderComparison();
    expect(layoutButton("compare.inline").getAttribute("aria-pressed")).toBe("true");
    expect(first.container.querySelector(".diff-inline")).not.toBeNull();
    fireEvent.click(layoutButton("compare.sideBySide"));
    expect(first.container.querySelector(".diff-side-row")).not.toBeNull();
    expect(getStorage(COMPARE_LAYOUT_KEY)).toBe("side");
    first.unmount();

    const next = renderComparison();
    expect(layoutButton("compare.sideBySide").getAttribute("aria-pressed")).toBe("true");
    expect(next.container.querySelector(".diff-inline")).toBeNull();
  });

  it("says when the two texts are the same", () => {
    renderComparison({ to: { id: "new", content: older.content } });
    expect(screen.getByText(t("compare.identical"))).toBeInTheDocument();
  });

  it.each([
    { how: "Escape", act: () => fireEvent.keyDown(screen.getByRole("heading"), { key: "Escape" }) },
    {
      how: "the back button",
      act: () => fireEvent.click(screen.getByRole("button", { name: `← ${t("compare.back")}` })),
    },
  ])("closes by $how", ({ act }) => {
    const { props } = renderComparison();
    act();
    expect(props.onClose).toHaveBeenCalledTimes(1);
  });
});
