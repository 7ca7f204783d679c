import { createStore } from "zustand/vanilla";
import { bindHook } from "./bindHook";

// A request to review the open text. `seq` only grows, so a reader tells a new
// request from one it has seen.
export interface ReviewTriggerState {
  seq: number;
  focus: unknown;
}

export const ReviewTriggerStore = createStore<ReviewTriggerState>()(() => ({ seq: 0, focus: null }));

export const useReviewTriggerStore = bindHook(ReviewTriggerStore);

export function startReview(focus?: unknown): void {
  ReviewTriggerStore.setState((state) => ({ seq: state.seq + 1, focus: focus ?? null }));
}

export function consumeFocus(): unknown {
  const { focus } = ReviewTriggerStore.getState();
  ReviewTriggerStore.setState({ focus: null });
  return focus;
}
