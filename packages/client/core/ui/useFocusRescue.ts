import { useEffect, useRef, type RefObject } from "react";
import { focusIfPresent } from "./focus";

// When the control that had the focus inside `container` leaves the page (its
// tab or row was deleted), the focus would fall to the page body; it goes to
// `fallback()` instead. Focus the writer moved elsewhere is left alone.
export function useFocusRescue(
  container: RefObject<HTMLElement | null>,
  fallback: () => Element | null | undefined,
): void {
  const latest = useRef(fallback);
  useEffect(() => {
    latest.current = fallback;
  });

  useEffect(() => {
    const root = container.current;
    if (!root) return;
    let last: Element | null = null;
    const onFocusIn = (event: FocusEvent) => {
      last = event.target instanceof Element ? event.target : null;
    };
    const onFocusOut = (event: FocusEvent) => {
      if (event.relatedTarget instanceof Node && !root.contains(event.relatedTarget)) last = null;
    };
    const observer = new MutationObserver(() => {
      if (!last || last.isConnected) return;
      last = null;
      const active = document.activeElement;
      if (active && active !== document.body) return;
      focusIfPresent(latest.current());
    });
    root.addEventListener("focusin", onFocusIn);
    root.addEventListener("focusout", onFocusOut);
    observer.observe(root, { childList: true, subtree: true });
    return () => {
      root.removeEventListener("focusin", onFocusIn);
      root.removeEventListener("focusout", onFocusOut);
      observer.disconnect();
    };
  }, [container]);
}
