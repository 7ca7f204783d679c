import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import { useT } from "../../core/i18n/useT";
import { cn } from "../../core/ui/cn";
import { hitTargetKey, type SearchHit } from "../../data/search/workSearch";

// Drawn in parts, so that no frame holds hundreds of rows: the first rows at
// once, then more at each frame.
const FIRST_ROWS = 24;
const ROWS_PER_FRAME = 40;
const PAGE_STEP = 10;

export interface HitLabels {
  // The group a hit is listed under (its chapter, or its attachment).
  group: (hit: SearchHit) => string;
  // The text within the group (a paragraph's name or number); "" for none.
  text: (hit: SearchHit) => string;
  // Whether the hit is in an older version than the text's current one.
  older: (hit: SearchHit) => boolean;
}

interface SearchResultsListProps {
  hits: readonly SearchHit[];
  labels: HitLabels;
  active: number;
  onActive: (index: number) => void;
  onOpen: (index: number) => void;
}

function groupKey(hit: SearchHit): string {
  return hit.kind === "paragraph" ? `c:${hit.chapterId}` : `a:${hit.attachmentType}`;
}

function useRowsInParts(total: number, active: number): number {
  const [shown, setShown] = useState({ total, rows: Math.min(total, FIRST_ROWS) });
  // A new list starts again with its first rows.
  const rows = shown.total === total ? shown.rows : Math.min(total, FIRST_ROWS);
  useEffect(() => {
    if (rows >= total) return;
    const frame = requestAnimationFrame(() =>
      setShown({ total, rows: Math.min(total, rows + ROWS_PER_FRAME) }),
    );
    return () => cancelAnimationFrame(frame);
  }, [rows, total]);
  return Math.max(rows, Math.min(total, active + 1));
}

// The hits as a list the keyboard walks (arrows, Home, End, Page Up and
// Down; Enter opens), grouped by chapter and attachment, each with its
// context and the match marked.
export function SearchResultsList({ hits, labels, active, onActive, onOpen }: SearchResultsListProps) {
  const t = useT();
  const baseId = useId();
  const list = useRef<HTMLDivElement>(null);
  const rows = useRowsInParts(hits.length, active);
  const optionId = (index: number) => `${baseId}-hit-${index}`;

  useEffect(() => {
    if (active < 0) return;
    list.current?.querySelector(`[id="${baseId}-hit-${active}"]`)?.scrollIntoView?.({ block: "nearest" });
  }, [active, baseId]);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const last = hits.length - 1;
    const moves: Record<string, number> = {
      ArrowDown: Math.min(last, active + 1),
      ArrowUp: Math.max(0, active - 1),
      Home: 0,
      End: last,
      PageDown: Math.min(last, active + PAGE_STEP),
      PageUp: Math.max(0, active - PAGE_STEP),
    };
    if (event.key in moves && last >= 0) {
      event.preventDefault();
      onActive(moves[event.key]);
    } else if (event.key === "Enter" && active >= 0) {
      event.preventDefault();
      onOpen(active);
    }
  };

  const groups: { key: string; title: string; start: number; end: number }[] = [];
  for (let index = 0; index < rows; index++) {
    const key = groupKey(hits[index]);
    const last = groups[groups.length - 1];
    if (last && last.key === key) last.end = index + 1;
    else groups.push({ key, title: labels.group(hits[index]), start: index, end: index + 1 });
  }

  return (
    <div
      ref={list}
      className="search-results"
      role="listbox"
      tabIndex={0}
      aria-label={t("search.results")}
      aria-activedescendant={active >= 0 ? optionId(active) : undefined}
      onKeyDown={onKeyDown}
      onFocus={() => {
        if (active < 0 && hits.length > 0) onActive(0);
      }}
    >
      {groups.map((group, groupIndex) => {
        const headId = `${baseId}-group-${groupIndex}`;
        return (
          <div key={`${group.key}-${group.start}`} role="group" aria-labelledby={headId}>
            <div id={headId} className="search-group-head truncate">
              {group.title}
            </div>
            {hits.slice(group.start, group.end).map((hit, offset) => {
              const index = group.start + offset;
              const text = labels.text(hit);
              const previous = index > group.start ? hits[index - 1] : undefined;
              const showText = text && (!previous || hitTargetKey(previous) !== hitTargetKey(hit));
              return (
                <div
                  key={index}
                  id={optionId(index)}
                  role="option"
                  aria-selected={index === active}
                  className={cn("search-hit", index === active && "search-hit-active")}
                  onClick={() => {
                    onActive(index);
                    onOpen(index);
                  }}
                >
                  {/* Every row names its text to a screen reader; the eye sees it once. */}
                  <div className={cn("search-hit-text text-xs text-muted truncate", !showText && "sr-only")}>
                    {text}
                  </div>
                  <div className="search-hit-context">
                    {hit.unsaved ? <span className="search-hit-tag">{t("search.unsaved")}</span> : null}
                    {labels.older(hit) ? (
                      <span className="search-hit-tag">{t("search.olderVersion")}</span>
                    ) : null}
                    <span>{hit.before}</span>
                    <mark className="find-hit">{hit.match}</mark>
                    <span>{hit.after}</span>
                  </div>
                </div>
              );
            })}
          </div>
        );
      })}
    </div>
  );
}
