import { useEffect, useState } from "react";

function matches(query: string): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia(query).matches;
}

// The widest window that gets the narrow arrangement: the shell's window can
// be 960 px wide, and that keeps the sidebar and the two panes side by side.
export const NARROW_MAX_WIDTH = 959;

// Whether the window is at most `width` CSS pixels wide (the narrow arrangement).
export function useIsMobile(width = NARROW_MAX_WIDTH): boolean {
  const query = `(max-width: ${width}px)`;
  const [narrow, setNarrow] = useState(() => matches(query));
  useEffect(() => {
    if (typeof window.matchMedia !== "function") return;
    const list = window.matchMedia(query);
    const onChange = (): void => setNarrow(list.matches);
    onChange();
    list.addEventListener("change", onChange);
    return () => list.removeEventListener("change", onChange);
  }, [query]);
  return narrow;
}
