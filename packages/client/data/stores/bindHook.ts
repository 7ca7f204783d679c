import { useStore } from "zustand";
import type { StoreApi } from "zustand/vanilla";

// The one place where a plain store meets React: a hook reading a slice.
export function bindHook<S>(store: StoreApi<S>) {
  return function useSlice<U>(selector: (state: S) => U): U {
    return useStore(store, selector);
  };
}
