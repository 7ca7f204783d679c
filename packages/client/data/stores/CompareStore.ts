import { createStore } from "zustand/vanilla";
import { bindHook } from "./bindHook";

// Which two versions of the open text the editor shows side by side or
// merged, in place of the text. Anything may ask (a version tab's menu, the
// AI panel for a review of an earlier version); the editor panel shows it.
export interface ComparisonRequest {
  // The version the changes are counted from, and the one they lead to.
  fromId: string;
  toId: string;
  // Where the keyboard goes back to when the comparison closes, while it is on the page.
  returnFocus?: HTMLElement | null;
}

export interface CompareState {
  request: ComparisonRequest | null;
}

export const CompareStore = createStore<CompareState>()(() => ({ request: null }));

export const useCompareStore = bindHook(CompareStore);

export function openComparison(request: ComparisonRequest): void {
  CompareStore.setState({ request });
}

export function closeComparison(): void {
  if (CompareStore.getState().request) CompareStore.setState({ request: null });
}
