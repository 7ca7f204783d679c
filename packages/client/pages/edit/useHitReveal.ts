import { useCallback, useMemo, useState } from "react";
import { targetKeyOf, type DraftView } from "../../data/draft/target";
import type { MatchOptions } from "../../data/search/matchText";
import { hitTargetKey, locateHit, type SearchHit } from "../../data/search/workSearch";
import type { RevealRequest } from "../../workspace/editor/useEditorFind";

interface Pending {
  hit: SearchHit;
  query: string;
  options: MatchOptions;
  // The target shown when the hit was opened: until the hit's own target is
  // shown, the request waits; once another one is, it is dropped.
  fromKey: string;
  seq: number;
}

// A hit of the whole-work search, opened: once the editor shows its text
// (after the unsaved-changes guard and the versions), the match is selected.
export function useHitReveal(view: DraftView, content: string, ready: boolean) {
  const [pending, setPending] = useState<Pending | null>(null);
  const key = targetKeyOf(view);

  const request = useCallback(
    (hit: SearchHit, query: string, options: MatchOptions) =>
      setPending((held) => ({ hit, query, options, fromKey: key, seq: (held?.seq ?? 0) + 1 })),
    [key],
  );
  const done = useCallback(() => setPending(null), []);

  const reveal = useMemo((): RevealRequest | null => {
    if (!pending || !ready || key !== hitTargetKey(pending.hit)) return null;
    const found = locateHit(content, pending.hit, pending.query, pending.options);
    // Nothing left to select: the caret goes where the match was.
    const range = found ?? { offset: Math.min(pending.hit.offset, content.length), length: 0 };
    return { ...range, seq: pending.seq };
  }, [pending, ready, key, content]);

  const dropped = pending !== null && key !== pending.fromKey && key !== hitTargetKey(pending.hit);
  return { reveal: dropped ? null : reveal, request, done };
}
