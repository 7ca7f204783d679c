import { createStore } from "zustand/vanilla";
import { bindHook } from "./bindHook";

// The AI question box and its controls, shared with parts that do not hold the panel.
export interface ComposerState {
  input: string;
  streaming: boolean;
  placeholder: string;
  send: () => void;
  abort: () => void;
}

const nothing = (): void => {};

export const ComposerStore = createStore<ComposerState>()(() => ({
  input: "",
  streaming: false,
  placeholder: "",
  send: nothing,
  abort: nothing,
}));

export const useComposerStore = bindHook(ComposerStore);

export function setInput(input: string): void {
  ComposerStore.setState({ input });
}

export function setStreaming(streaming: boolean): void {
  ComposerStore.setState({ streaming });
}

export function setPlaceholder(placeholder: string): void {
  ComposerStore.setState({ placeholder });
}

export function registerControls(controls: { send: () => void; abort: () => void }): void {
  ComposerStore.setState({ send: controls.send, abort: controls.abort });
}
