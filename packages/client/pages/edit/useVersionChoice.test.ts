import { act, renderHook } from "@testing-library/react";
import { t } from "../../core/i18n/t";
import { getToast, showToast } from "../../core/ui/toast";
import type { Version } from "../../data/draft/DraftManager";
import { CompareStore, openComparison } from "../../data/stores/CompareStore";
import { useVersionChoice } from "./useVersionChoice";

const at = (minute: number) => new Date(2026, 2, 7, 9, minute).toISOString();
const older = { id: "old", content: "雾很大。", timeCreated: at(5) } as Version;
const newer = { id: "new", content: "雾很浓。", timeCreated: at(6) } as Version;

function renderChoice(select: (version: Version) => Promise<boolean>) {
  const undo = vi.fn();
  const view = renderHook((inputs) => useVersionChoice(inputs), {
    initialProps: { versions: [newer, older] as readonly Version[], currentId: "new", select },
  });
  view.result.current.setUndo(undo);
  return { ...view, undo };
}

describe("choosing a version", () => {
  // A toast that stays until the next, so a missing one shows.
  beforeEach(() => showToast("reset", 0));

  it("closes the comparison, says which version is now current and undoes to the one before", async () => {
    const select = vi.fn(async () => true);
    const { result, undo } = renderChoice(select);
    openComparison({ fromId: "old", toId: "new" });
    await act(() => result.current.chooseVersion(older));
    expect(select).toHaveBeenCalledWith(older);
    expect(CompareStore.getState().request).toBeNull();
    const toast = getToast();
    expect(toast?.message).toBe(t("drafts.nowCurrent", { time: "2026-03-07 09:05" }));
    expect(toast?.action?.label).toBe(t("common.undo"));
    toast?.action?.run();
    expect(undo).toHaveBeenCalledWith(newer);
  });

  it("says nothing when the choice changed nothing or failed", async () => {
    const { result } = renderChoice(async () => false);
    await act(() => result.current.chooseVersion(newer));
    expect(getToast()?.message).toBe("reset");
  });

  it("undoes nothing once another text's versions are shown", async () => {
    const select = async () => true;
    const { result, undo, rerender } = renderChoice(select);
    await act(() => result.current.chooseVersion(older));
    const other = { id: "elsewhere", content: "", timeCreated: at(7) } as Version;
    rerender({ versions: [other], currentId: "elsewhere", select });
    getToast()?.action?.run();
    expect(undo).not.toHaveBeenCalled();
  });
});
