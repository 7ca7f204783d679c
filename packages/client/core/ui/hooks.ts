import { useStore } from "zustand";
import { useSyncExternalStore } from "react";
import { pageVariantStore } from "./pageVariant";
import { themeStore } from "./theme";
import { getToast, subscribeToast } from "./toast";

// Thin React adapters over the plain stores of this folder.

export function useTheme() {
  return useStore(themeStore, (state) => state.theme);
}

export function usePageVariantStore<T>(
  select: (state: ReturnType<typeof pageVariantStore.getState>) => T,
): T {
  return useStore(pageVariantStore, select);
}

export function useToast() {
  return useSyncExternalStore(subscribeToast, getToast);
}
