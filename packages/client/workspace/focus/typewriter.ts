// Typewriter scrolling: keeps the caret's line near the middle of a textarea.
// A textarea does not tell where its caret is drawn, so a hidden copy of it
// with the text up to the caret measures that.

const COPIED_STYLES = [
  "boxSizing",
  "width",
  "paddingTop",
  "paddingRight",
  "paddingBottom",
  "paddingLeft",
  "borderTopWidth",
  "borderRightWidth",
  "borderBottomWidth",
  "borderLeftWidth",
  "fontFamily",
  "fontSize",
  "fontWeight",
  "fontStyle",
  "letterSpacing",
  "lineHeight",
  "textIndent",
  "tabSize",
  "wordSpacing",
  "overflowWrap",
  "wordBreak",
] as const;

// Distance in pixels from the top of the textarea's content to its caret's line.
export function caretTop(textarea: HTMLTextAreaElement): number {
  const style = window.getComputedStyle(textarea);
  const mirror = document.createElement("div");
  for (const name of COPIED_STYLES) mirror.style[name] = style[name];
  mirror.style.position = "absolute";
  mirror.style.visibility = "hidden";
  mirror.style.whiteSpace = "pre-wrap";
  mirror.style.overflow = "hidden";
  mirror.style.top = "0";
  mirror.style.left = "-9999px";
  mirror.textContent = textarea.value.slice(0, textarea.selectionEnd);
  const marker = document.createElement("span");
  marker.textContent = "\u200b";
  mirror.appendChild(marker);
  document.body.appendChild(mirror);
  const top = marker.offsetTop;
  mirror.remove();
  return top;
}

// Scrolls so the caret's line sits in the middle.
export function centreCaret(textarea: HTMLTextAreaElement): void {
  const target = caretTop(textarea) - textarea.clientHeight / 2;
  textarea.scrollTop = Math.max(0, target);
}

// Follows typing and caret moves in the textareas inside `root`; returns the
// function that stops.
export function followCaret(root: HTMLElement): () => void {
  let frame = 0;
  const onChange = (event: Event) => {
    const target = event.target;
    if (!(target instanceof HTMLTextAreaElement)) return;
    cancelAnimationFrame(frame);
    frame = requestAnimationFrame(() => centreCaret(target));
  };
  const events = ["input", "keyup", "click"] as const;
  events.forEach((name) => root.addEventListener(name, onChange));
  return () => {
    cancelAnimationFrame(frame);
    events.forEach((name) => root.removeEventListener(name, onChange));
  };
}
