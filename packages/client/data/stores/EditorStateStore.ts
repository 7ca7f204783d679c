import { createStore } from "zustand/vanilla";
import { bindHook } from "./bindHook";

// The editor's save state, readable by any part of the edit page.
export interface EditorState {
  dirty: boolean;
  saving: boolean;
  doSave: () => Promise<boolean>;
}

export const EditorStateStore = createStore<EditorState>()(() => ({
  dirty: false,
  saving: false,
  doSave: () => Promise.resolve(true),
}));

export const useEditorStateStore = bindHook(EditorStateStore);

export function syncEditorState(dirty: boolean, saving: boolean, doSave: () => Promise<boolean>): void {
  EditorStateStore.setState({ dirty, saving, doSave });
}
