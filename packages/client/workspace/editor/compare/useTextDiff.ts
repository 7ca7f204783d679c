import { useEffect, useMemo, useState } from "react";
import { DiffRunner, WORKER_THRESHOLD } from "./DiffRunner";
import { diffTexts, type TextDiff } from "./textDiff";

interface Compared {
  older: string;
  newer: string;
  diff: TextDiff;
}

// The comparison of two texts: short ones at once, long ones when the worker
// answers (null until then).
export function useTextDiff(older: string, newer: string): TextDiff | null {
  const [runner] = useState(() => new DiffRunner());
  useEffect(() => () => runner.dispose(), [runner]);
  const long = older.length + newer.length >= WORKER_THRESHOLD;
  const atOnce = useMemo(() => (long ? null : diffTexts(older, newer)), [long, older, newer]);
  const [compared, setCompared] = useState<Compared | null>(null);

  useEffect(() => {
    if (!long) return;
    let current = true;
    void runner.compare(older, newer).then((diff) => {
      if (current) setCompared({ older, newer, diff });
    });
    return () => {
      current = false;
    };
  }, [runner, long, older, newer]);

  if (atOnce) return atOnce;
  return compared && compared.older === older && compared.newer === newer ? compared.diff : null;
}
