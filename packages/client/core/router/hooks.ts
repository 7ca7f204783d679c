import { useContext, useEffect, useRef } from "react";
import { PageContext } from "./PageContext";

const NO_QUERY: Record<string, string> = {};

// The query parameters of the page this component belongs to.
export function usePageQuery(): Record<string, string> {
  return useContext(PageContext)?.entry.query ?? NO_QUERY;
}

export function usePageVisible(): boolean {
  return useContext(PageContext)?.visible ?? true;
}

// Calls back each time the page is on top again after another page covered it.
export function usePageShownAgain(callback: () => void): void {
  const visible = usePageVisible();
  const wasVisible = useRef(visible);
  const latest = useRef(callback);
  useEffect(() => {
    latest.current = callback;
  });
  useEffect(() => {
    if (visible && !wasVisible.current) latest.current();
    wasVisible.current = visible;
  }, [visible]);
}
