import { useStore } from "zustand";
import { languageStore } from "./language";
import { t } from "./t";

// Draws the component again whenever the language changes.
export function useT(): typeof t {
  useStore(languageStore, (state) => state.language);
  return t;
}

export function useLanguage() {
  return useStore(languageStore, (state) => state.language);
}
