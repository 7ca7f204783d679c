import { t } from "../../core/i18n/t";
import { getToast } from "../../core/ui/toast";
import {
  SNAPSHOT_STORAGE_KEY,
  clearDraftSnapshot,
  getDraftSnapshot,
  resetSnapshotWarning,
  saveDraftSnapshot,
} from "./snapshots";

describe("draft snapshots", () => {
  it("keeps snapshots per document and target, and drops an emptied document", () => {
    saveDraftSnapshot("d1", "p:c1/p1", "one");
    saveDraftSnapshot("d1", "a:outline", "two");
    saveDraftSnapshot("d2", "p:c1/p1", "three");
    expect(getDraftSnapshot("d1", "p:c1/p1")?.content).toBe("one");
    clearDraftSnapshot("d1", "p:c1/p1");
    clearDraftSnapshot("d1", "a:outline");
    const stored = JSON.parse(JSON.parse(window.localStorage.getItem(SNAPSHOT_STORAGE_KEY) ?? "").data);
    expect(Object.keys(stored)).toEqual(["d2"]);
    expect(getDraftSnapshot("d1", "a:outline")).toBeNull();
  });

  it.each([
    { name: "not JSON", stored: '{"data":"not json"}' },
    { name: "a list", stored: '{"data":"[1,2]"}' },
    { name: "no wrapper", stored: "plain" },
  ])("reads $name as no snapshots", ({ stored }) => {
    window.localStorage.setItem(SNAPSHOT_STORAGE_KEY, stored);
    expect(getDraftSnapshot("d1", "p:c1/p1")).toBeNull();
  });

  it("survives a full storage with one error toast per page script", () => {
    resetSnapshotWarning();
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(() => saveDraftSnapshot("d1", "p:c1/p1", "text")).not.toThrow();
    const first = getToast();
    expect(first?.kind).toBe("error");
    expect(first?.message).toBe(t("editor.snapshotFailed"));
    saveDraftSnapshot("d1", "p:c1/p1", "more text");
    expect(getToast()?.id).toBe(first?.id);
    setItem.mockRestore();
  });
});
