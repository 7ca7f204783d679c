import { createStore } from "zustand/vanilla";
import { updateSettings, type ReviewStyle } from "./settingsApi";

interface SettingsState {
  style: string;
  showThinking: boolean;
  // Whether the settings menu offers the choice of showing the model's thinking.
  cotSelectable: boolean;
  setStyle: (style: ReviewStyle) => Promise<void>;
  setShowThinking: (value: boolean) => Promise<void>;
}

// Counts setStyle calls, so only the latest one's reply or failure applies.
let styleCalls = 0;

// The review style and thinking display that the settings menu changes. It
// does not read the server at start: it shows its start values until chosen.
export const settingsStore = createStore<SettingsState>()((set, get) => ({
  style: "gentle",
  showThinking: true,
  cotSelectable: true,

  setStyle: async (style) => {
    styleCalls += 1;
    const call = styleCalls;
    const previous = get().style;
    set({ style });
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
    set({ showThinking: value });
    try {
      const settings = await updateSettings({ showThinking: value });
      set({ showThinking: settings.showThinking !== false });
    } catch (error) {
      console.error("[settingsStore] setShowThinking failed", error);
      set({ showThinking: previous });
    }
  },
}));
