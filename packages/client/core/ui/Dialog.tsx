import { useEffect, useId, useLayoutEffect, useRef, type KeyboardEvent, type ReactNode } from "react";
import { useT } from "../i18n/useT";
import { cn } from "./cn";
import { focusIfPresent, isComposing, isTopDialog, pushDialog, removeDialog, tabbables } from "./focus";
import { Icon } from "./Icon";

interface DialogProps {
  open: boolean;
  title?: ReactNode;
  onClose?: () => void;
  className?: string;
  // Where focus goes on close when the control that opened the dialog is gone
  // (the row it belonged to was deleted, say).
  returnFocus?: () => Element | null | undefined;
  children?: ReactNode;
}

// The element a dialog starts on: one marked `data-autofocus`, else the first
// control of its content, else its close mark, else the panel itself.
function initialFocus(panel: HTMLElement): HTMLElement {
  const marked = panel.querySelector<HTMLElement>("[data-autofocus]");
  if (marked) return marked;
  const controls = tabbables(panel);
  return controls.find((element) => !element.hasAttribute("data-dialog-close")) ?? controls[0] ?? panel;
}

// A modal dialog: it takes the focus when it opens, keeps Tab inside, closes
// on Escape (not while an input method composes) and on its mask, and gives
// the focus back to where it was when it closes.
export function Dialog({ open, title, onClose, className, returnFocus, children }: DialogProps) {
  const t = useT();
  const titleId = useId();
  const panel = useRef<HTMLDivElement>(null);
  const pressedOnMask = useRef(false);
  const latest = useRef({ onClose, returnFocus });
  useEffect(() => {
    latest.current = { onClose, returnFocus };
  });

  useLayoutEffect(() => {
    const element = panel.current;
    if (!open || !element) return;
    const opener = document.activeElement;
    pushDialog(element);
    if (!element.contains(document.activeElement)) initialFocus(element).focus();
    // Focus that wanders out (a click behind the mask, a script) comes back.
    const onFocusIn = (event: FocusEvent) => {
      if (!isTopDialog(element) || element.contains(event.target as Node)) return;
      initialFocus(element).focus();
    };
    document.addEventListener("focusin", onFocusIn);
    return () => {
      document.removeEventListener("focusin", onFocusIn);
      removeDialog(element);
      if (!focusIfPresent(opener) || opener === document.body) focusIfPresent(latest.current.returnFocus?.());
    };
  }, [open]);

  if (!open) return null;

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const element = panel.current;
    if (!element) return;
    if (event.key === "Escape") {
      if (isComposing(event.nativeEvent)) return;
      // The innermost dialog answers; one behind it stays open.
      event.stopPropagation();
      latest.current.onClose?.();
      return;
    }
    if (event.key !== "Tab") return;
    const controls = tabbables(element);
    if (controls.length === 0) {
      event.preventDefault();
      return;
    }
    const first = controls[0];
    const last = controls[controls.length - 1];
    if (event.shiftKey && (document.activeElement === first || document.activeElement === element)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && document.activeElement === last) {
      event.preventDefault();
      first.focus();
    }
  };

  return (
    <div
      className="dialog-mask"
      onKeyDown={onKeyDown}
      // Only a press that starts and ends on the mask closes: a text selection
      // dragged out of the panel does not.
      onMouseDown={(event) => {
        pressedOnMask.current = event.target === event.currentTarget;
      }}
      onClick={(event) => {
        if (event.target === event.currentTarget && pressedOnMask.current) onClose?.();
        pressedOnMask.current = false;
      }}
    >
      <div
        ref={panel}
        className={cn("dialog-panel", className)}
        role="dialog"
        aria-modal="true"
        aria-labelledby={title ? titleId : undefined}
        tabIndex={-1}
      >
        {title ? (
          <div className="dialog-title">
            <h2 id={titleId} className="dialog-heading">
              {title}
            </h2>
            <span className="flex-1" />
            {/* A dialog that cannot be closed now offers no close mark. */}
            {onClose ? (
              <button
                type="button"
                className="icon-button dialog-close hover-accent rounded"
                aria-label={t("common.close")}
                title={`${t("common.close")} (Esc)`}
                data-dialog-close=""
                onClick={onClose}
              >
                <Icon name="close" size={24} color="var(--muted-fg)" />
              </button>
            ) : null}
          </div>
        ) : null}
        {children}
      </div>
    </div>
  );
}
