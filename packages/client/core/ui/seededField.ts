import { useEffect, useRef, type KeyboardEvent } from "react";

// A key pressed while an input method is still composing belongs to it.
export function isComposing(event: KeyboardEvent): boolean {
  return event.nativeEvent.isComposing || event.keyCode === 229;
}

// A search field that takes the focus, its text selected, at each opening
// (each new `focusSeq`, not each change of `seed`), starting from `seed`
// (the selected text) when there is one.
export function useSeededField(focusSeq: number, seed: string, setQuery: (query: string) => void) {
  const field = useRef<HTMLInputElement>(null);
  const latestSeed = useRef(seed);
  useEffect(() => {
    latestSeed.current = seed;
  });
  useEffect(() => {
    const element = field.current;
    const start = latestSeed.current;
    if (start) {
      setQuery(start);
      // Selected whole now: React then finds the same value and leaves the selection.
      if (element) element.value = start;
    }
    element?.focus();
    element?.select();
  }, [focusSeq, setQuery]);
  return field;
}
