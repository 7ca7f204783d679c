import { useStore } from "zustand";
import { settingsDialogStore } from "./settingsDialogStore";
import { settingsStore } from "./settingsStore";

type SettingsState = ReturnType<typeof settingsStore.getState>;
type SettingsDialogState = ReturnType<typeof settingsDialogStore.getState>;

export function useSettingsStore<T>(select: (state: SettingsState) => T): T {
  return useStore(settingsStore, select);
}

export function useSettingsDialogStore<T>(select: (state: SettingsDialogState) => T): T {
  return useStore(settingsDialogStore, select);
}
