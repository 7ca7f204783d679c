import { createStore } from "zustand/vanilla";

interface SettingsDialogState {
  open: boolean;
  // The AI service section holds changes its Save has not sent yet.
  unsavedAi: boolean;
  // The dialog asks whether to drop those changes before it closes.
  confirmingClose: boolean;
  setOpen: (open: boolean) => void;
  setUnsavedAi: (unsaved: boolean) => void;
}

export const settingsDialogStore = createStore<SettingsDialogState>()((set) => ({
  open: false,
  unsavedAi: false,
  confirmingClose: false,
  setOpen: (open) => set({ open, confirmingClose: false }),
  setUnsavedAi: (unsavedAi) => set({ unsavedAi }),
}));

export function openSettingsDialog(): void {
  settingsDialogStore.getState().setOpen(true);
}

export function closeSettingsDialog(): void {
  settingsDialogStore.getState().setOpen(false);
}

// Escape, the mask, the close mark and Ctrl+/ close the dialog, but never
// drop typed AI settings without asking.
export function requestCloseSettingsDialog(): void {
  const state = settingsDialogStore.getState();
  if (!state.open) return;
  if (state.unsavedAi) settingsDialogStore.setState({ confirmingClose: true });
  else state.setOpen(false);
}

export function keepEditingSettings(): void {
  settingsDialogStore.setState({ confirmingClose: false });
}
