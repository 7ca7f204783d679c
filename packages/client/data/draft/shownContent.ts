import type { StoreApi } from "zustand";
import type { DraftManagerState } from "./DraftManager";

// Runs `run` once the frame now being made has been painted; a hidden page
// paints no frames, so there it runs in a moment.
export function afterNextPaint(run: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  if (document.hidden || typeof requestAnimationFrame !== "function") {
    timer = setTimeout(run, 0);
    return () => clearTimeout(timer);
  }
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(run, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}

// A key typed into a text that is already unsaved changes nothing but the text.
export function isTyping(next: DraftManagerState, previous: DraftManagerState): boolean {
  return (
    previous.dirty &&
    next.dirty &&
    next.content !== previous.content &&
    next.contentKey === previous.contentKey &&
    next.contentLoading === previous.contentLoading &&
    next.versionsFailed === previous.versionsFailed
  );
}

export interface ShownContent {
  subscribe: (listener: () => void) => () => void;
  get: () => string;
}

// The text as the page shows it. The manager holds every key at once, so
// nothing typed waits to be saved; the page around the text field (the AI
// panel's context, the search's open text, the find marks) takes a typed key
// after the frame that shows it, so a key is painted without drawing the page
// again first. Any other change (another target, a version chosen, a save)
// shows the latest text at once, together with the rest of the state.
export function shownContent(store: StoreApi<DraftManagerState>): ShownContent {
  const listeners = new Set<() => void>();
  // While a typed key waits, the text shown before it.
  let held: string | null = null;
  let cancel = (): void => {};
  let unsubscribe = (): void => {};

  const notify = (): void => {
    for (const listener of listeners) listener();
  };
  const show = (): void => {
    cancel();
    held = null;
    notify();
  };
  const onChange = (next: DraftManagerState, previous: DraftManagerState): void => {
    if (!isTyping(next, previous)) {
      if (held !== null || next.content !== previous.content) show();
      return;
    }
    if (held !== null) return;
    held = previous.content;
    cancel = afterNextPaint(show);
  };

  return {
    subscribe(listener) {
      listeners.add(listener);
      if (listeners.size === 1) unsubscribe = store.subscribe(onChange);
      return () => {
        listeners.delete(listener);
        if (listeners.size > 0) return;
        unsubscribe();
        // Nobody left to show it to: the next reader gets the latest text.
        cancel();
        held = null;
      };
    },
    get: () => held ?? store.getState().content,
  };
}
