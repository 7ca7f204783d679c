import { createStore } from "zustand/vanilla";
import { getStorage, setStorage } from "../ui/storage";

export type Language = "zh" | "en";

interface LanguageState {
  language: Language;
  setLanguage: (code: Language) => void;
}

export const LANGUAGE_KEY = "lectorin-lang";

function initialLanguage(): Language {
  const stored = getStorage(LANGUAGE_KEY);
  if (stored === "zh" || stored === "en") return stored;
  const preferred = typeof navigator === "undefined" ? "" : navigator.language;
  if (preferred) return preferred.toLowerCase().startsWith("zh") ? "zh" : "en";
  return "zh";
}

export const languageStore = createStore<LanguageState>()((set) => ({
  language: initialLanguage(),
  setLanguage: (code) => {
    setStorage(LANGUAGE_KEY, code);
    set({ language: code });
  },
}));

export function getLanguage(): Language {
  return languageStore.getState().language;
}

export function setLanguage(code: Language): void {
  languageStore.getState().setLanguage(code);
}
