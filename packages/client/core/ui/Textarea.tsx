import { useEffect, useId, useLayoutEffect, useRef, type CSSProperties } from "react";
import { cn } from "./cn";

export const DEFAULT_TEXTAREA_MAX_LENGTH = 200000;

interface TextareaProps {
  value: string;
  placeholder?: string;
  disabled?: boolean;
  autoHeight?: boolean;
  maxLength?: number;
  disableDefaultPadding?: boolean;
  onChange?: (value: string) => void;
  onEnter?: () => void;
  className?: string;
  style?: CSSProperties;
  // The field's name, read by screen readers.
  label?: string;
  title?: string;
  // Marks the field as the one F6 lands on in its region.
  regionTarget?: boolean;
}

interface EnterKey {
  key: string;
  shiftKey: boolean;
  isComposing?: boolean;
  keyCode?: number;
}

// Enter sends; Shift+Enter breaks the line; an Enter that confirms an
// input-method candidate (composing, or the IME's key code 229) is left alone.
export function isSendingEnter(event: EnterKey): boolean {
  if (event.key !== "Enter" || event.shiftKey) return false;
  return !(event.isComposing || event.keyCode === 229);
}

export function Textarea({
  value,
  placeholder,
  disabled,
  autoHeight,
  maxLength = DEFAULT_TEXTAREA_MAX_LENGTH,
  disableDefaultPadding,
  onChange,
  onEnter,
  className,
  style,
  label,
  title,
  regionTarget,
}: TextareaProps) {
  const id = useId();
  const field = useRef<HTMLTextAreaElement>(null);
  const latestEnter = useRef(onEnter);
  useEffect(() => {
    latestEnter.current = onEnter;
  });
  const wantsEnter = onEnter !== undefined;

  useEffect(() => {
    if (!wantsEnter) return;
    const element = document.getElementById(id);
    if (!element) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isSendingEnter(event)) return;
      event.preventDefault();
      latestEnter.current?.();
    };
    element.addEventListener("keydown", onKeyDown);
    return () => element.removeEventListener("keydown", onKeyDown);
  }, [id, wantsEnter]);

  // The text is written to the element here rather than through React's
  // `value`, which also rewrites the element's default text on every change:
  // a second copy of a 100,000-character paragraph per keystroke.
  useLayoutEffect(() => {
    const element = field.current;
    if (element && element.value !== value) element.value = value;
  }, [value]);

  // A field disabled while it had the focus (the text reloading, an answer
  // streaming) takes it back when it is enabled again, unless the writer
  // has moved on; otherwise the focus would be left on the page body.
  const refocus = useRef(false);
  useLayoutEffect(() => {
    const element = field.current;
    if (!element) return;
    if (disabled) {
      if (document.activeElement === element) refocus.current = true;
      return;
    }
    if (!refocus.current) return;
    refocus.current = false;
    const active = document.activeElement;
    if (!active || active === document.body) element.focus();
  }, [disabled]);

  // Growing with the text: measured after each change, before paint.
  useLayoutEffect(() => {
    const element = field.current;
    if (!autoHeight || !element) return;
    element.style.height = "auto";
    element.style.height = `${element.scrollHeight}px`;
  }, [autoHeight, value]);

  return (
    <div
      className={cn("textarea", autoHeight && "textarea-auto", className)}
      style={{ ...(disableDefaultPadding ? { padding: 0 } : null), ...style }}
      // The whole box is the field: a press on its padding, or below a text
      // shorter than the box, puts the caret at the end.
      onMouseDown={(event) => {
        const element = field.current;
        if (event.target !== event.currentTarget || !element || element.disabled) return;
        event.preventDefault();
        element.focus();
        element.setSelectionRange(element.value.length, element.value.length);
      }}
    >
      <textarea
        id={id}
        ref={field}
        aria-label={label}
        title={title}
        data-f6-target={regionTarget ? "" : undefined}
        placeholder={placeholder}
        disabled={disabled}
        maxLength={maxLength}
        enterKeyHint={wantsEnter ? "send" : "enter"}
        rows={autoHeight ? 1 : undefined}
        onChange={(event) => {
          const text = event.target.value;
          // The attribute bounds typing and pasting; this bounds what scripts insert.
          onChange?.(text.length > maxLength ? text.slice(0, maxLength) : text);
        }}
      />
    </div>
  );
}
