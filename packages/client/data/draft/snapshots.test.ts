import { t } from "../../core/i18n/t";
import { getToast } from "../../core/ui/toast";
import {
  SNAPSHOT_STORAGE_KEY,
  clearDraftSnapshot,
  getDraftSnapshot,
  keepSnapshotsOfDocuments,
  pruneDraftSnapshots,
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

  it("prunes by a rule per document and drops documents no longer listed, writing only on a change", () => {
    saveDraftSnapshot("d1", "p:c1/p1", "keep");
    saveDraftSnapshot("d1", "p:c1/p2", "drop");
    saveDraftSnapshot("d2", "p:c1/p1", "only one");
    saveDraftSnapshot("gone", "p:c1/p1", "of a deleted document");
    pruneDraftSnapshots("d1", (_key, snapshot) => snapshot.content === "keep");
    pruneDraftSnapshots("d2", () => false);
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    pruneDraftSnapshots("d1", () => true);
    keepSnapshotsOfDocuments(["d1", "d2"]);
    expect(setItem).toHaveBeenCalledTimes(1);
    setItem.mockRestore();
    const stored = JSON.parse(JSON.parse(window.localStorage.getItem(SNAPSHOT_STORAGE_KEY) ?? "").data);
    expect(Object.keys(stored)).toEqual(["d1"]);
    expect(Object.keys(stored.d1)).toEqual(["p:c1/p1"]);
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
