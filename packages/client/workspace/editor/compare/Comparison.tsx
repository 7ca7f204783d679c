import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import { useT } from "../../../core/i18n/useT";
import { Button } from "../../../core/ui/Button";
import { cn } from "../../../core/ui/cn";
import { InlineDiff, SideBySideDiff } from "./DiffText";
import { getCompareLayout, setCompareLayout, type CompareLayout } from "./layoutPreference";
import { useTextDiff } from "./useTextDiff";
import "./compare.css";

export interface ComparedVersion {
  id: string;
  content: string;
}

interface ComparisonProps {
  // The changes lead from `from` to `to`.
  from: ComparedVersion;
  to: ComparedVersion;
  labels: ReadonlyMap<string, string>;
  currentId: string;
  onMakeCurrent: (version: ComparedVersion) => void;
  onClose: () => void;
}

const LAYOUTS: readonly CompareLayout[] = ["inline", "side"];

// Two versions of the text, read-only, in place of the text being edited.
export function Comparison({ from, to, labels, currentId, onMakeCurrent, onClose }: ComparisonProps) {
  const t = useT();
  const headingId = useId();
  const summaryId = useId();
  const heading = useRef<HTMLHeadingElement>(null);
  const [layout, setLayout] = useState(getCompareLayout);
  const diff = useTextDiff(from.content, to.content);

  // The keyboard starts at the comparison's name, which a screen reader reads with its summary.
  useEffect(() => {
    heading.current?.focus();
  }, []);

  const chooseLayout = (next: CompareLayout) => {
    setLayout(next);
    setCompareLayout(next);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== "Escape" || event.defaultPrevented) return;
    event.preventDefault();
    onClose();
  };

  const identical = diff !== null && !diff.rows.some((row) => row.changed);
  const summary = diff
    ? t("compare.summary", { added: diff.added, removed: diff.removed })
    : t("compare.comparing");

  const side = (version: ComparedVersion, role: "from" | "to") => {
    const labelId = `${headingId}-${role}`;
    return (
      <div className={cn("comparison-version flex items-center gap-2", `comparison-${role}`)}>
        {role === "to" ? (
          <span className="comparison-arrow" aria-hidden="true">
            →
          </span>
        ) : null}
        <span id={labelId} className="comparison-version-label">
          {labels.get(version.id) ?? ""}
        </span>
        {version.id === currentId ? (
          <span className="version-current-mark">{t("drafts.current")}</span>
        ) : (
          <button
            type="button"
            className="btn btn-outline btn-sm comparison-make-current"
            aria-describedby={labelId}
            onClick={() => onMakeCurrent(version)}
          >
            {t("compare.makeCurrent")}
          </button>
        )}
      </div>
    );
  };

  return (
    <section
      className="comparison flex flex-col"
      aria-labelledby={headingId}
      aria-describedby={summaryId}
      onKeyDown={onKeyDown}
    >
      <div className="comparison-bar flex items-center gap-2">
        <Button variant="ghost" size="sm" onClick={onClose}>
          {`← ${t("compare.back")}`}
        </Button>
        <h2 id={headingId} ref={heading} tabIndex={-1} className="comparison-title">
          {t("compare.title")}
        </h2>
        <span id={summaryId} className="comparison-summary" aria-live="polite">
          {summary}
        </span>
        <span className="flex-1" />
        <div role="group" aria-label={t("compare.layout")} className="comparison-layouts flex">
          {LAYOUTS.map((option) => (
            <button
              key={option}
              type="button"
              className={cn("comparison-layout", layout === option && "chosen")}
              aria-pressed={layout === option}
              onClick={() => chooseLayout(option)}
            >
              {t(option === "inline" ? "compare.inline" : "compare.sideBySide")}
            </button>
          ))}
        </div>
      </div>
      <div className="comparison-versions">
        {side(from, "from")}
        {side(to, "to")}
      </div>
      <div className="comparison-body">
        {identical ? (
          <p className="comparison-identical text-sm text-muted">{t("compare.identical")}</p>
        ) : null}
        {diff === null ? null : layout === "side" ? (
          <SideBySideDiff diff={diff} />
        ) : (
          <InlineDiff diff={diff} />
        )}
      </div>
    </section>
  );
}
