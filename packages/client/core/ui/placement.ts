import type { CSSProperties } from "react";

const GAP = 6;
const MARGIN = 8;

export interface Box {
  top: number;
  bottom: number;
}

// Where a drop-down list of `height` goes beside a control at `control`,
// within `bounds` (its dialog, or the window): below when it fits there, else
// on the side with more room, cut to that room and scrolling.
export function placeList(
  control: Box,
  height: number,
  bounds: Box,
): { side: "below" | "above"; maxHeight: number } {
  const below = bounds.bottom - control.bottom - GAP - MARGIN;
  const above = control.top - bounds.top - GAP - MARGIN;
  if (height <= below || below >= above) return { side: "below", maxHeight: Math.max(below, 0) };
  return { side: "above", maxHeight: Math.max(above, 0) };
}

// The nearest ancestor that cuts off what overflows it, or the window.
function clippingBox(element: HTMLElement): Box {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === "auto" || overflow === "scroll" || overflow === "hidden") {
      const box = node.getBoundingClientRect();
      return { top: Math.max(box.top, 0), bottom: Math.min(box.bottom, window.innerHeight) };
    }
  }
  return { top: 0, bottom: window.innerHeight };
}

// The inline style that keeps `list`, opened under `control`, inside what clips it.
export function listPlacement(control: HTMLElement, list: HTMLElement): CSSProperties {
  const box = control.getBoundingClientRect();
  const styled = parseFloat(getComputedStyle(list).maxHeight) || Infinity;
  const placed = placeList(box, Math.min(list.scrollHeight, styled), clippingBox(control));
  const maxHeight = Math.min(placed.maxHeight, styled);
  if (placed.side === "below") return { maxHeight };
  return { maxHeight, top: "auto", bottom: `calc(100% + ${GAP}px)` };
}
