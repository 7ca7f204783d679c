// Focus mode: only the text, centred, the window full screen. Typewriter
// scrolling (the line being written kept near the middle) is a preference of
// this window, like the theme.
import { createStore } from "zustand/vanilla";
import { anyDialogOpen, isComposing } from "../../core/ui/focus";
import { getStorage, setStorage } from "../../core/ui/storage";
import { bindHook } from "../../data/stores/bindHook";

export const TYPEWRITER_KEY = "lectorin-typewriter";
const OPEN_ON_TOP = "[role='dialog'], [role='menu'], [role='listbox']";

interface FocusState {
  on: boolean;
  typewriter: boolean;
}

export const FocusStore = createStore<FocusState>()(() => ({
  on: false,
  typewriter: getStorage<boolean>(TYPEWRITER_KEY) === true,
}));
export const useFocus = bindHook(FocusStore);

// The window goes full screen with the page's own request, which the desktop
// shell's web view honours by making its window full screen; a refusal (no
// user gesture, a browser that says no) leaves focus mode without it.
function requestFullScreen(): void {
  const root = document.documentElement;
  if (typeof root.requestFullscreen !== "function" || document.fullscreenElement) return;
  root.requestFullscreen().catch(() => {});
}

function leaveFullScreen(): void {
  if (document.fullscreenElement && typeof document.exitFullscreen === "function") {
    document.exitFullscreen().catch(() => {});
  }
}

export function enterFocus(): void {
  if (FocusStore.getState().on) return;
  FocusStore.setState({ on: true });
  requestFullScreen();
}

export function leaveFocus(): void {
  if (!FocusStore.getState().on) return;
  FocusStore.setState({ on: false });
  leaveFullScreen();
}

export const toggleFocus = () => (FocusStore.getState().on ? leaveFocus() : enterFocus());

export function setTypewriter(on: boolean): void {
  setStorage(TYPEWRITER_KEY, on);
  FocusStore.setState({ typewriter: on });
}

// F11 enters and leaves; Escape leaves unless a dialog or menu is open (it
// closes that first). Leaving full screen by the window's own means leaves focus
// mode too. Returns the function that stops listening.
export function listenForFocusKeys(): () => void {
  const onKey = (event: KeyboardEvent) => {
    if (event.key === "F11") {
      event.preventDefault();
      toggleFocus();
      return;
    }
    if (event.key !== "Escape" || !FocusStore.getState().on || event.defaultPrevented) return;
    // The input method's candidates, then any dialog, menu or list on top, close first.
    if (isComposing(event) || anyDialogOpen() || document.querySelector(OPEN_ON_TOP)) return;
    leaveFocus();
  };
  let wasFullScreen = false;
  const onFullScreen = () => {
    if (wasFullScreen && !document.fullscreenElement) leaveFocus();
    wasFullScreen = Boolean(document.fullscreenElement);
  };
  window.addEventListener("keydown", onKey);
  document.addEventListener("fullscreenchange", onFullScreen);
  return () => {
    window.removeEventListener("keydown", onKey);
    document.removeEventListener("fullscreenchange", onFullScreen);
    leaveFocus();
  };
}
