import { useEffect, useRef, type ReactNode, type RefObject } from "react";
import type { TextMatch } from "../../data/search/matchText";
import { FindBar } from "./FindBar";
import { scrollTextareaTo, TextareaHighlights, textareaIn } from "./FindHighlights";
import { useFindInText } from "./useFindInText";

// A range of the text to select, asked for from outside the panel (a hit of
// the whole-work search); `seq` tells one request from the next.
export interface RevealRequest {
  offset: number;
  length: number;
  seq: number;
}

interface EditorFindInput {
  panel: RefObject<HTMLDivElement | null>;
  open: boolean;
  focusSeq: number;
  isEditable: boolean;
  contentLoading: boolean;
  text: string;
  // Text to look for, put in the field at each opening (the selection).
  seed: string;
  onClose?: () => void;
  reveal?: RevealRequest | null;
  onRevealDone?: () => void;
}

export interface EditorFind {
  bar: ReactNode;
  highlights: ReactNode;
  marks: { matches?: readonly TextMatch[]; current?: number; revealSeq?: number };
}

function select(textarea: HTMLTextAreaElement, offset: number, length: number): void {
  textarea.setSelectionRange(offset, offset + length);
  scrollTextareaTo(textarea, offset);
}

// The editor panel's find bar and its marks, and the selection of a range
// that the whole-work search asks for.
export function useEditorFind(input: EditorFindInput): EditorFind {
  const { panel, open, isEditable, contentLoading, text } = input;
  const find = useFindInText(text, open, () => textareaIn(panel.current)?.selectionStart ?? 0);
  const currentMatch = find.current >= 0 ? find.matches[find.current] : undefined;

  // The text area's selection follows the current match, so that closing the
  // bar leaves it selected.
  useEffect(() => {
    const textarea = textareaIn(panel.current);
    if (!open || !isEditable || !textarea || !currentMatch) return;
    // Never under the writer's caret while they type.
    if (document.activeElement === textarea) return;
    textarea.setSelectionRange(currentMatch.offset, currentMatch.offset + currentMatch.length);
  }, [open, isEditable, currentMatch, panel]);

  // Where the focus was when the bar opened: it goes back there on close,
  // or to the text when it came from the text (or from nowhere).
  const opener = useRef<Element | null>(null);
  useEffect(() => {
    if (open) opener.current = document.activeElement;
  }, [open]);
  const { onClose } = input;
  const close = () => {
    const from = opener.current;
    const fromOutside = from && from !== document.body && !panel.current?.contains(from) && from.isConnected;
    const textarea = textareaIn(panel.current);
    if (fromOutside) (from as HTMLElement).focus();
    else if (isEditable && textarea) textarea.focus();
    else panel.current?.querySelector<HTMLElement>(".editor-readonly")?.focus();
    onClose?.();
  };

  // One request selects once, as soon as the text is there.
  const { reveal, onRevealDone } = input;
  const revealed = useRef(0);
  useEffect(() => {
    const textarea = textareaIn(panel.current);
    if (!reveal || reveal.seq === revealed.current || !isEditable || contentLoading || !textarea) return;
    revealed.current = reveal.seq;
    textarea.focus();
    select(textarea, reveal.offset, reveal.length);
    onRevealDone?.();
  }, [reveal, isEditable, contentLoading, panel, onRevealDone]);

  if (!open) return { bar: null, highlights: null, marks: {} };
  return {
    bar: <FindBar find={find} focusSeq={input.focusSeq} seed={input.seed} onClose={close} />,
    highlights: isEditable ? (
      <TextareaHighlights
        host={panel}
        text={find.searchedText}
        matches={find.matches}
        current={find.current}
        revealSeq={find.revealSeq}
      />
    ) : null,
    marks: isEditable ? {} : { matches: find.matches, current: find.current, revealSeq: find.revealSeq },
  };
}
