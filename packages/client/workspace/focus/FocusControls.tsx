import { useEffect, useRef } from "react";
import { useT } from "../../core/i18n/useT";
import { enterFocus, leaveFocus, setTypewriter, useFocus } from "./focusStore";
import { followCaret } from "./typewriter";
import "./focus.css";

// The head bar's way into focus mode (F11 does the same).
export function FocusButton() {
  const t = useT();
  return (
    <button
      type="button"
      className="focus-enter hover-accent"
      aria-label={`${t("focus.enter")} (F11)`}
      title={`${t("focus.enter")} (F11)`}
      onClick={enterFocus}
    >
      {/* Drawn, not a glyph: few fonts have ⛶. Four corners of a frame. */}
      <svg
        width={20}
        height={20}
        viewBox="0 0 24 24"
        aria-hidden="true"
        fill="none"
        stroke="var(--muted-fg)"
        strokeWidth={2}
      >
        <path d="M4 9V4h5M15 4h5v5M20 15v5h-5M9 20H4v-5" />
      </svg>
    </button>
  );
}

// In focus mode: the text alone, centred, with a quiet bar to leave it and to
// switch typewriter scrolling.
export function FocusFrame({ children }: { children: React.ReactNode }) {
  const t = useT();
  const typewriter = useFocus((state) => state.typewriter);
  const frame = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const root = frame.current;
    if (!typewriter || !root) return;
    return followCaret(root);
  }, [typewriter]);
  return (
    <div ref={frame} className={typewriter ? "focus-frame typewriter" : "focus-frame"} data-focus-mode="">
      <div className="focus-bar">
        <button
          type="button"
          className="focus-bar-button"
          aria-pressed={typewriter}
          onClick={() => setTypewriter(!typewriter)}
        >
          {t("focus.typewriter")}
        </button>
        <button type="button" className="focus-bar-button" onClick={leaveFocus}>
          {t("focus.leave")} (Esc)
        </button>
      </div>
      <div className="focus-measure">{children}</div>
    </div>
  );
}
