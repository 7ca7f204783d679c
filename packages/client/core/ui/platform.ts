// The front end always runs inside the shell's web view; where a component
// offers a web-view size and another one, the web-view size applies.
export function isWebView(): boolean {
  return true;
}

// A full reload at the same address, which starts the front end afresh.
export function reloadDocument(): void {
  window.location.reload();
}
