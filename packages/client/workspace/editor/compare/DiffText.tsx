import { memo } from "react";
import { useT } from "../../../core/i18n/useT";
import { cn } from "../../../core/ui/cn";
import { isBlank, type DiffPart, type TextDiff } from "./textDiff";

// Where a part is drawn: merged into one text, or on one side of two.
type Side = "inline" | "older" | "newer";

const SPACE_MARKS: Record<string, string> = { "\n": "↵", "\t": "→" };

function spaceMarks(text: string): string {
  return Array.from(text, (char) => SPACE_MARKS[char] ?? "·").join("");
}

// An insertion or deletion, named for screen readers so it reads without
// colour or strike-through.
function ChangePart({ part }: { part: DiffPart & { kind: "insert" | "delete" } }) {
  const t = useT();
  const Tag = part.kind === "insert" ? "ins" : "del";
  const label = t(part.kind === "insert" ? "compare.inserted" : "compare.deleted");
  if (!isBlank(part.text)) {
    return (
      <Tag className="diff-change">
        <span className="sr-only diff-label">{`${label} `}</span>
        {part.text}
      </Tag>
    );
  }
  // Changed white space shows as faint marks, so it never outshouts changed words.
  return (
    <Tag className="diff-change diff-space">
      <span className="sr-only diff-label">{`${label} ${t("compare.whitespace")}`}</span>
      <span aria-hidden="true" className="diff-space-mark">
        {spaceMarks(part.text)}
      </span>
    </Tag>
  );
}

// The white space itself still lays out the text it belongs to.
function partsOf(parts: readonly DiffPart[], side: Side) {
  return parts.map((part, index) => {
    if (part.kind === "equal") return part.text;
    const shown = side === "inline" || (side === "older") === (part.kind === "delete");
    if (!shown) return null;
    const keepsSpace = isBlank(part.text) && (side !== "inline" || part.kind === "insert");
    return (
      <span key={index}>
        <ChangePart part={part as DiffPart & { kind: "insert" | "delete" }} />
        {keepsSpace ? part.text : null}
      </span>
    );
  });
}

// Both versions merged: deletions struck through, insertions marked.
export const InlineDiff = memo(function InlineDiff({ diff }: { diff: TextDiff }) {
  return (
    <div className="diff-text diff-inline">
      {diff.rows.map((row, index) => (
        <span key={index}>{partsOf(row.parts, "inline")}</span>
      ))}
    </div>
  );
});

// The older version on the left and the newer on the right, each changed
// sentence beside what replaced it.
export const SideBySideDiff = memo(function SideBySideDiff({ diff }: { diff: TextDiff }) {
  return (
    <div className="diff-text diff-side">
      {diff.rows.map((row, index) => (
        <div key={index} className={cn("diff-side-row", row.changed && "diff-side-changed")}>
          <div className="diff-cell">{partsOf(row.parts, "older")}</div>
          <div className="diff-cell">{partsOf(row.parts, "newer")}</div>
        </div>
      ))}
    </div>
  );
});
