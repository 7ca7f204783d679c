import { createStore } from "zustand/vanilla";
import { getStorage, setStorage } from "./storage";

export type Theme = "light" | "dark";

interface ThemeState {
  theme: Theme;
  setTheme: (theme: Theme) => void;
}

const THEME_KEY = "theme";
const DARK_QUERY = "(prefers-color-scheme: dark)";

function storedTheme(): Theme | undefined {
  const stored = getStorage(THEME_KEY);
  return stored === "light" || stored === "dark" ? stored : undefined;
}

function systemQuery(): MediaQueryList | undefined {
  return typeof window.matchMedia === "function" ? window.matchMedia(DARK_QUERY) : undefined;
}

export const themeStore = createStore<ThemeState>()((set) => ({
  theme: storedTheme() ?? (systemQuery()?.matches ? "dark" : "light"),
  setTheme: (theme) => {
    setStorage(THEME_KEY, theme);
    set({ theme });
  },
}));

// Follows the system scheme until the writer picks a theme by hand.
export function subscribeSystemTheme(): () => void {
  const query = systemQuery();
  if (!query) return () => {};
  const onChange = (event: MediaQueryListEvent) => {
    if (storedTheme()) return;
    themeStore.setState({ theme: event.matches ? "dark" : "light" });
  };
  query.addEventListener("change", onChange);
  return () => query.removeEventListener("change", onChange);
}
