import { getStorage, setStorage } from "../../core/ui/storage";

export const SIDEBAR_WIDTH_KEY = "lectorin-sidebar-width";
export const EDITOR_SPLIT_KEY = "lectorin-editor-split";

export const SIDEBAR_DEFAULT_WIDTH = 260;
export const SIDEBAR_MIN_WIDTH = 160;
export const SIDEBAR_MAX_WIDTH = 480;

export function clamp(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, value));
}

export function clampSidebarWidth(width: number): number {
  return clamp(width, SIDEBAR_MIN_WIDTH, SIDEBAR_MAX_WIDTH);
}

function storedNumber(key: string): number | undefined {
  const stored = getStorage(key);
  if (typeof stored !== "number" && typeof stored !== "string") return undefined;
  const value = typeof stored === "number" ? stored : Number.parseFloat(stored);
  return Number.isFinite(value) ? value : undefined;
}

// The sidebar width kept from earlier, always within the allowed range.
export function readSidebarWidth(): number {
  const stored = storedNumber(SIDEBAR_WIDTH_KEY);
  return stored === undefined ? SIDEBAR_DEFAULT_WIDTH : clampSidebarWidth(stored);
}

export function storeSidebarWidth(width: number): void {
  setStorage(SIDEBAR_WIDTH_KEY, width);
}

// A stored ratio is used as stored, even outside the drag limits, until the next drag.
export function readSplitRatio(key: string | undefined, defaultRatio: number): number {
  if (!key) return defaultRatio;
  return storedNumber(key) ?? defaultRatio;
}

export function storeSplitRatio(key: string, ratio: number): void {
  setStorage(key, String(ratio));
}

// The first pane's share for a pointer at `x` over a container.
export function ratioAt(x: number, left: number, width: number, min: number, max: number): number {
  if (width <= 0) return min;
  return clamp((x - left) / width, min, max);
}
