// The one toast of the page. A new toast replaces the current one at once.

export type ToastKind = "info" | "error";

// A button on the toast, such as an undo.
export interface ToastAction {
  label: string;
  run: () => void;
}

export interface Toast {
  id: number;
  message: string;
  kind: ToastKind;
  duration: number;
  action?: ToastAction;
}

const INFO_DURATION_MS = 2000;
const ERROR_DURATION_MS = 3000;
// Long enough to read the message and reach its button.
const ACTION_DURATION_MS = 6000;

let current: Toast | undefined;
let lastId = 0;
let hideTimer: ReturnType<typeof setTimeout> | undefined;
const listeners = new Set<() => void>();

function notify(): void {
  for (const listener of [...listeners]) {
    try {
      listener();
    } catch {
      // One broken listener must not keep the others from hearing.
    }
  }
}

function stopTimer(): void {
  if (hideTimer !== undefined) clearTimeout(hideTimer);
  hideTimer = undefined;
}

function startTimer(duration: number): void {
  stopTimer();
  if (duration <= 0) return;
  hideTimer = setTimeout(() => {
    hideTimer = undefined;
    if (!current) return;
    current = undefined;
    notify();
  }, duration);
}

function show(message: string, kind: ToastKind, duration: number, action?: ToastAction): void {
  const text = message.trim();
  if (!text) return;
  lastId += 1;
  current = { id: lastId, message: text, kind, duration, ...(action ? { action } : {}) };
  startTimer(duration);
  notify();
}

export function showToast(message: string, duration = INFO_DURATION_MS): void {
  show(message, "info", duration);
}

export function showErrorToast(message: string, duration = ERROR_DURATION_MS): void {
  show(message, "error", duration);
}

export function showActionToast(message: string, action: ToastAction, duration = ACTION_DURATION_MS): void {
  show(message, "info", duration, action);
}

// Takes toast `id` away now, unless another has replaced it.
export function dismissToast(id: number): void {
  if (current?.id !== id) return;
  stopTimer();
  current = undefined;
  notify();
}

// Toast `id` stays while the pointer or the keyboard is on it, and gets its
// whole time again when they leave.
export function holdToast(id: number): void {
  if (current?.id === id) stopTimer();
}

export function releaseToast(id: number): void {
  if (current?.id === id) startTimer(current.duration);
}

export function getToast(): Toast | undefined {
  return current;
}

export function subscribeToast(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
