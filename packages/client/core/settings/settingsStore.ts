import { createStore } from "zustand/vanilla";
import { getSettings, updateSettings, type ReviewStyle } from "./settingsApi";

interface SettingsState {
  style: string;
  showThinking: boolean;
  // Whether the settings menu offers the choice of showing the model's thinking.
  cotSelectable: boolean;
  // "idle" until the stored choices are asked for, "done" once they arrived.
  stored: "idle" | "loading" | "done";
  // Counts the writer's choices, so a slow load never undoes one.
  choices: number;
  loadStored: () => Promise<void>;
  setStyle: (style: ReviewStyle) => Promise<void>;
  setShowThinking: (value: boolean) => Promise<void>;
}

// Counts setStyle calls, so only the latest one's reply or failure applies.
let styleCalls = 0;

// The review style and thinking display, read from the server once (again
// after a failed read) and changed by the settings menu and dialog.
export const settingsStore = createStore<SettingsState>()((set, get) => ({
  style: "gentle",
  showThinking: true,
  cotSelectable: true,
  stored: "idle",
  choices: 0,

  loadStored: async () => {
    if (get().stored !== "idle") return;
    const choicesBefore = get().choices;
    set({ stored: "loading" });
    try {
      const settings = await getSettings();
      if (get().choices === choicesBefore) {
        set({ style: settings.style, showThinking: settings.showThinking !== false });
      }
      set({ stored: "done" });
    } catch (error) {
      console.error("[settingsStore] load failed", error);
      set({ stored: "idle" });
    }
  },

  setStyle: async (style) => {
    styleCalls += 1;
    const call = styleCalls;
    const previous = get().style;
    set({ style, choices: get().choices + 1 });
    try {
      const settings = await updateSettings({ style });
      if (call === styleCalls) set({ style: settings.style });
    } catch (error) {
      console.error("[settingsStore] setStyle failed", error);
      if (call === styleCalls) set({ style: previous });
    }
  },

  setShowThinking: async (value) => {
    const previous = get().showThinking;
    set({ showThinking: value, choices: get().choices + 1 });
    try {
      const settings = await updateSettings({ showThinking: value });
      set({ showThinking: settings.showThinking !== false });
    } catch (error) {
      console.error("[settingsStore] setShowThinking failed", error);
      set({ showThinking: previous });
    }
  },
}));

export function loadStoredChoices(): void {
  void settingsStore.getState().loadStored();
}
