// The one toast of the page. A new toast replaces the current one at once.

export type ToastKind = "info" | "error";

// A button the toast offers, such as "Undo"; pressing it ends the toast.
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
const ACTION_DURATION_MS = 10000;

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

function show(message: string, kind: ToastKind, duration: number, action?: ToastAction): void {
  const text = message.trim();
  if (!text) return;
  if (hideTimer !== undefined) clearTimeout(hideTimer);
  hideTimer = undefined;
  lastId += 1;
  current = { id: lastId, message: text, kind, duration, action };
  if (duration > 0) {
    hideTimer = setTimeout(() => {
      hideTimer = undefined;
      if (!current) return;
      current = undefined;
      notify();
    }, duration);
  }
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

// The toast's button was pressed: the toast goes, then its action runs.
export function runToastAction(id: number): void {
  const action = current?.id === id ? current.action : undefined;
  if (!action) return;
  if (hideTimer !== undefined) clearTimeout(hideTimer);
  hideTimer = undefined;
  current = undefined;
  notify();
  action.run();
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
