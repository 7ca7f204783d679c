import { getStorage, setStorage } from "../../../core/ui/storage";

// Whether comparisons show the two versions merged or side by side: the
// writer's last choice, remembered across runs.
export const COMPARE_LAYOUT_KEY = "lectorin-compare-layout";

export type CompareLayout = "inline" | "side";

export function getCompareLayout(): CompareLayout {
  return getStorage(COMPARE_LAYOUT_KEY) === "side" ? "side" : "inline";
}

export function setCompareLayout(layout: CompareLayout): void {
  setStorage(COMPARE_LAYOUT_KEY, layout);
}
