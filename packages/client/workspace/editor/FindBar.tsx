import { useId, type KeyboardEvent } from "react";
import { useT } from "../../core/i18n/useT";
import { IconButton } from "../../core/ui/IconButton";
import { isComposing, useSeededField } from "../../core/ui/seededField";
import type { FindInText } from "./useFindInText";

interface FindBarProps {
  find: FindInText;
  // Bumped by each Ctrl+F: the field takes the focus again, its text selected.
  focusSeq: number;
  // Put in the field at each opening when not empty (the selected text).
  seed: string;
  onClose: () => void;
}

// The bar over the text that Ctrl+F opens: the query, the count "3 / 17",
// previous and next (Shift+Enter and Enter), case and whole-word switches.
// Escape closes it.
export function FindBar({ find, focusSeq, seed, onClose }: FindBarProps) {
  const t = useT();
  const fieldId = useId();
  const field = useSeededField(focusSeq, seed, find.setQuery);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (isComposing(event)) return;
    if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      onClose();
    } else if (event.key === "Enter" && event.target === field.current) {
      event.preventDefault();
      if (event.shiftKey) find.previous();
      else find.next();
    }
  };

  const count =
    find.query === ""
      ? ""
      : find.matches.length === 0
        ? t("search.noMatches")
        : t("search.count", { current: find.current + 1, total: find.matches.length });

  return (
    <div
      className="find-bar flex items-center gap-1"
      role="search"
      aria-label={t("search.findInText")}
      onKeyDown={onKeyDown}
    >
      <label htmlFor={fieldId} className="find-label text-xs text-muted">
        {t("search.find")}
      </label>
      <input
        id={fieldId}
        ref={field}
        className="find-field"
        type="text"
        autoComplete="off"
        spellCheck={false}
        value={find.query}
        onChange={(event) => find.setQuery(event.target.value)}
      />
      <span className="find-count text-xs text-muted" role="status" aria-live="polite">
        {count}
      </span>
      <button
        type="button"
        className="find-toggle"
        aria-pressed={find.caseSensitive}
        title={t("search.caseSensitive")}
        aria-label={t("search.caseSensitive")}
        onClick={() => find.setCaseSensitive(!find.caseSensitive)}
      >
        {/* A sign for the eye; the switch is named by its label. */}
        <span aria-hidden="true">Aa</span>
      </button>
      <button
        type="button"
        className="find-toggle find-toggle-word"
        aria-pressed={find.wholeWord}
        title={t("search.wholeWord")}
        aria-label={t("search.wholeWord")}
        onClick={() => find.setWholeWord(!find.wholeWord)}
      >
        <span aria-hidden="true">abc</span>
      </button>
      <IconButton
        icon="up"
        size={16}
        className="find-button"
        label={t("search.previous")}
        shortcut="Shift+Enter"
        disabled={find.matches.length === 0}
        onClick={find.previous}
      />
      <IconButton
        icon="down"
        size={16}
        className="find-button"
        label={t("search.next")}
        shortcut="Enter"
        disabled={find.matches.length === 0}
        onClick={find.next}
      />
      <IconButton
        icon="close"
        size={14}
        className="find-button"
        label={t("search.closeFind")}
        shortcut="Esc"
        onClick={onClose}
      />
    </div>
  );
}
