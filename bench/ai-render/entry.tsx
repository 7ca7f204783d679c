// Bundled by run.mjs only, never part of the front-end build: draws an answer
// with the panel's Markdown component, piece by piece or whole.
import { createRoot } from "react-dom/client";
import { flushSync } from "react-dom";
import { Markdown } from "../../packages/client/core/ui/Markdown";

declare global {
  interface Window {
    renderPieces: (pieces: string[]) => number[];
    renderWhole: (text: string) => number;
  }
}

// Each piece is drawn and laid out before the next, as the panel paints it.
function timed(
  root: ReturnType<typeof createRoot>,
  host: HTMLElement,
  content: string,
): number {
  const started = performance.now();
  flushSync(() => root.render(<Markdown content={content} />));
  void host.offsetHeight;
  return performance.now() - started;
}

function freshRoot() {
  const host = document.createElement("div");
  document.body.replaceChildren(host);
  return { host, root: createRoot(host) };
}

window.renderPieces = (pieces) => {
  const { host, root } = freshRoot();
  let text = "";
  const times: number[] = [];
  for (const piece of pieces) {
    text += piece;
    times.push(timed(root, host, text));
  }
  root.unmount();
  return times;
};

window.renderWhole = (text) => {
  const { host, root } = freshRoot();
  const ms = timed(root, host, text);
  root.unmount();
  return ms;
};
