import { useCallback, useEffect, useRef, type RefObject } from "react";

export const STICK_DISTANCE = 10;
const FIND_RETRY_MS = 300;

function scrollContainerOf(element: HTMLElement | null): HTMLElement | null {
  for (let node = element?.parentElement ?? null; node; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY;
    if (overflow === "auto" || overflow === "scroll") return node;
  }
  return null;
}

export function isNearBottom(element: {
  scrollHeight: number;
  scrollTop: number;
  clientHeight: number;
}): boolean {
  return element.scrollHeight - element.scrollTop - element.clientHeight <= STICK_DISTANCE;
}

// Keeps the turns scrolled to their end while the writer has not scrolled
// away. `stick` is shared with the panel, which sets it for each request.
export function useStickToBottom(endMarker: RefObject<HTMLElement | null>, stick: { current: boolean }) {
  const container = useRef<HTMLElement | null>(null);

  useEffect(() => {
    let detach = () => {};
    const attach = (element: HTMLElement) => {
      container.current = element;
      let userScrolled = false;
      const markUser = () => {
        userScrolled = true;
      };
      const onScroll = () => {
        if (!userScrolled) return;
        stick.current = isNearBottom(element);
      };
      const options = { passive: true } as const;
      element.addEventListener("wheel", markUser, options);
      element.addEventListener("touchmove", markUser, options);
      element.addEventListener("pointerdown", markUser, options);
      element.addEventListener("scroll", onScroll, options);
      detach = () => {
        element.removeEventListener("wheel", markUser);
        element.removeEventListener("touchmove", markUser);
        element.removeEventListener("pointerdown", markUser);
        element.removeEventListener("scroll", onScroll);
      };
    };
    const found = scrollContainerOf(endMarker.current);
    let timer: ReturnType<typeof setTimeout> | undefined;
    if (found) attach(found);
    else {
      // The pane may be laid out a moment later: one more look.
      timer = setTimeout(() => {
        const late = scrollContainerOf(endMarker.current);
        if (late) attach(late);
      }, FIND_RETRY_MS);
    }
    return () => {
      clearTimeout(timer);
      detach();
    };
  }, [endMarker, stick]);

  // Scrolled once per frame, just before it is painted: reading the height
  // lays the page out, which a streamed answer would otherwise pay for every
  // piece, and the page around it for every render.
  const frame = useRef(0);
  useEffect(() => () => cancelAnimationFrame(frame.current), []);
  return useCallback(() => {
    if (frame.current) return;
    frame.current = requestAnimationFrame(() => {
      frame.current = 0;
      // The writer may have scrolled away since it was asked for.
      const element = container.current;
      if (element && stick.current) element.scrollTop = element.scrollHeight;
    });
  }, [stick]);
}
