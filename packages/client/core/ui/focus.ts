// Where keyboard focus can go, and which modal dialog holds it now.

const TABBABLE = [
  "a[href]",
  "button",
  "input",
  "select",
  "textarea",
  "[tabindex]",
  '[contenteditable="true"]',
].join(",");

// The elements Tab reaches inside `root`, in document order.
export function tabbables(root: ParentNode): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(TABBABLE)).filter(
    (element) =>
      element.tabIndex >= 0 &&
      !(element as HTMLButtonElement).disabled &&
      !element.closest("[hidden], [inert]") &&
      element.getAttribute("aria-hidden") !== "true",
  );
}

// Focuses `element` when it is still in the page; says whether it did.
export function focusIfPresent(element: Element | null | undefined): boolean {
  if (!(element instanceof HTMLElement) || !element.isConnected) return false;
  element.focus();
  return document.activeElement === element;
}

// An Enter or Escape that confirms or cancels an input-method candidate
// belongs to the input method, not to the page.
export function isComposing(event: { isComposing?: boolean; keyCode?: number }): boolean {
  return Boolean(event.isComposing) || event.keyCode === 229;
}

// Open modal dialogs, the last one on top: only that one keeps the focus.
const openDialogs: HTMLElement[] = [];

export function pushDialog(panel: HTMLElement): void {
  openDialogs.push(panel);
}

export function removeDialog(panel: HTMLElement): void {
  const index = openDialogs.indexOf(panel);
  if (index >= 0) openDialogs.splice(index, 1);
}

export function isTopDialog(panel: HTMLElement): boolean {
  return openDialogs.at(-1) === panel;
}

export function anyDialogOpen(): boolean {
  return openDialogs.length > 0;
}
