import { createStore } from "zustand/vanilla";

interface SettingsDialogState {
  open: boolean;
  setOpen: (open: boolean) => void;
}

export const settingsDialogStore = createStore<SettingsDialogState>()((set) => ({
  open: false,
  setOpen: (open) => set({ open }),
}));

export function openSettingsDialog(): void {
  settingsDialogStore.getState().setOpen(true);
}

export function closeSettingsDialog(): void {
  settingsDialogStore.getState().setOpen(false);
}
