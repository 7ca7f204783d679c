import {
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
  type ReactNode,
  type RefObject,
} from "react";
import type { TextMatch } from "../../data/search/matchText";

// The find bar's matches drawn over a text: marks in a layer laid out exactly
// like the text area under it (a text area cannot colour its own text), or
// marks inside the blocks of a read-only text.

// The pieces of `text` (which starts at offset `start` of the whole text)
// with every match in it marked, the current one apart.
export function markedText(
  text: string,
  start: number,
  matches: readonly TextMatch[],
  current: number,
): ReactNode[] {
  const pieces: ReactNode[] = [];
  let done = 0;
  matches.forEach((match, index) => {
    const from = match.offset - start;
    const to = from + match.length;
    if (to <= 0 || from >= text.length) return;
    if (from > done) pieces.push(text.slice(done, from));
    pieces.push(
      <mark key={index} className={index === current ? "find-hit find-hit-current" : "find-hit"}>
        {text.slice(Math.max(from, 0), to)}
      </mark>,
    );
    done = to;
  });
  if (done < text.length) pieces.push(text.slice(done));
  return pieces;
}

// The editor's text area inside `host`.
export function textareaIn(host: HTMLElement | null): HTMLTextAreaElement | null {
  return host?.querySelector<HTMLTextAreaElement>(".editor-textarea textarea") ?? null;
}

// What of the text area's look decides where its lines break.
const COPIED_STYLES = [
  "fontFamily",
  "fontSize",
  "fontWeight",
  "fontStyle",
  "lineHeight",
  "letterSpacing",
  "wordSpacing",
  "textIndent",
  "textTransform",
  "tabSize",
  "direction",
  "textAlign",
  "paddingTop",
  "paddingRight",
  "paddingBottom",
  "paddingLeft",
] as const;

function measure(textarea: HTMLTextAreaElement): { style: CSSProperties } {
  const computed = getComputedStyle(textarea);
  const host = textarea.offsetParent?.getBoundingClientRect();
  const own = textarea.getBoundingClientRect();
  const px = (value: number) => `${value}px`;
  const style: CSSProperties = {
    left: px(own.left - (host?.left ?? 0) + textarea.clientLeft),
    top: px(own.top - (host?.top ?? 0) + textarea.clientTop),
    width: px(textarea.clientWidth),
    height: px(textarea.clientHeight),
  };
  const copied = style as Record<string, unknown>;
  for (const name of COPIED_STYLES) copied[name] = computed[name];
  return { style };
}

// Brings `offset` of a text area's text into view: a copy laid out like it
// tells where that offset's line is.
export function scrollTextareaTo(textarea: HTMLTextAreaElement, offset: number): void {
  const host = textarea.offsetParent;
  if (!host) return;
  const copy = document.createElement("div");
  copy.className = "find-layer";
  Object.assign(copy.style, measure(textarea).style, { visibility: "hidden", height: "auto" });
  copy.textContent = textarea.value.slice(0, offset);
  const marker = document.createElement("span");
  marker.textContent = "\u200b";
  copy.appendChild(marker);
  host.appendChild(copy);
  const top = marker.offsetTop;
  if (textarea.scrollHeight > textarea.clientHeight) {
    const visible =
      top >= textarea.scrollTop && top + marker.offsetHeight <= textarea.scrollTop + textarea.clientHeight;
    if (!visible) textarea.scrollTop = Math.max(0, top - textarea.clientHeight / 3);
  } else {
    marker.scrollIntoView?.({ block: "center" });
  }
  copy.remove();
}

// Brings the layer's current mark into view: the text area scrolls to it when
// it scrolls itself, else (a text area as tall as its text) the page does.
function revealCurrentMark(textarea: HTMLTextAreaElement, layer: HTMLDivElement): void {
  const mark = layer.querySelector<HTMLElement>(".find-hit-current");
  if (!mark) return;
  if (textarea.scrollHeight > textarea.clientHeight) {
    const top = mark.offsetTop;
    const visible =
      top >= textarea.scrollTop && top + mark.offsetHeight <= textarea.scrollTop + textarea.clientHeight;
    if (!visible) textarea.scrollTop = Math.max(0, top - textarea.clientHeight / 3);
    layer.scrollTop = textarea.scrollTop;
  } else {
    mark.scrollIntoView?.({ block: "nearest" });
  }
}

function followScroll(textarea: HTMLTextAreaElement, layer: HTMLDivElement | null): void {
  if (layer) layer.scrollTop = textarea.scrollTop;
}

interface TextareaHighlightsProps {
  // Holds the text area the marks lie over.
  host: RefObject<HTMLElement | null>;
  text: string;
  matches: readonly TextMatch[];
  current: number;
  // Bumped when the current match is to be brought into view.
  revealSeq: number;
}

interface Layer {
  textarea: HTMLTextAreaElement;
  style: CSSProperties;
}

export function TextareaHighlights({ host, text, matches, current, revealSeq }: TextareaHighlightsProps) {
  const layer = useRef<HTMLDivElement>(null);
  const [placed, setPlaced] = useState<Layer | null>(null);
  const textarea = placed?.textarea ?? null;

  // After the commit: the panel's ref is set only once its children are in place.
  useEffect(() => {
    const element = textareaIn(host.current);
    if (!element) return;
    const update = () => setPlaced({ textarea: element, style: measure(element).style });
    update();
    const observer = new ResizeObserver(update);
    observer.observe(element);
    return () => observer.disconnect();
  }, [host]);

  useEffect(() => {
    if (!textarea) return;
    const follow = () => followScroll(textarea, layer.current);
    follow();
    textarea.addEventListener("scroll", follow);
    return () => textarea.removeEventListener("scroll", follow);
  }, [textarea, placed, text]);

  // Only a step or a new query moves the view, never the writer's typing.
  useLayoutEffect(() => {
    if (textarea && layer.current) revealCurrentMark(textarea, layer.current);
  }, [revealSeq, placed, textarea]);

  if (!placed) return null;
  return (
    <div ref={layer} className="find-layer" style={placed.style} aria-hidden="true">
      {markedText(text, 0, matches, current)}
      {/* Keeps a last empty line as tall as the text area's own. */}
      {"\u200b"}
    </div>
  );
}
