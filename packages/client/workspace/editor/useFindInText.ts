import { useCallback, useDeferredValue, useEffect, useMemo, useRef, useState } from "react";
import { findMatches, type TextMatch } from "../../data/search/matchText";

export interface FindInText {
  query: string;
  caseSensitive: boolean;
  wholeWord: boolean;
  // The text as last searched, which the matches' offsets refer to.
  searchedText: string;
  matches: TextMatch[];
  // Index of the current match; -1 without matches.
  current: number;
  // Bumped whenever the current match should be brought into view.
  revealSeq: number;
  setQuery: (query: string) => void;
  setCaseSensitive: (on: boolean) => void;
  setWholeWord: (on: boolean) => void;
  next: () => void;
  previous: () => void;
}

// The find bar's state over one text: the query, its options, the matches
// and which one is current. `startAt` names the offset the first search
// starts from (the caret).
export function useFindInText(text: string, open: boolean, startAt: () => number): FindInText {
  const [query, setQueryState] = useState("");
  const [caseSensitive, setCaseSensitive] = useState(false);
  const [wholeWord, setWholeWord] = useState(false);
  const [position, setPosition] = useState({ offset: 0, seq: 0 });
  // While the writer types, the matches follow the text in the background.
  const settledText = useDeferredValue(text);
  const matches = useMemo(
    () => (open && query ? findMatches(settledText, query, { caseSensitive, wholeWord }) : []),
    [open, query, settledText, caseSensitive, wholeWord],
  );

  // The current match is the first at or after the remembered offset, so it
  // stays put while the text around it changes.
  const found = matches.findIndex((match) => match.offset >= position.offset);
  const current = matches.length === 0 ? -1 : found < 0 ? 0 : found;

  const latestStart = useRef(startAt);
  useEffect(() => {
    latestStart.current = startAt;
  });
  const setQuery = useCallback((next: string) => {
    setQueryState(next);
    setPosition((held) => ({ offset: latestStart.current(), seq: held.seq + 1 }));
  }, []);
  const reveal = (offset: number) => setPosition((held) => ({ offset, seq: held.seq + 1 }));
  const step = (by: number) => {
    if (matches.length === 0) return;
    const index = (current + by + matches.length) % matches.length;
    reveal(matches[index].offset);
  };

  return {
    query,
    caseSensitive,
    wholeWord,
    searchedText: settledText,
    matches,
    current,
    revealSeq: position.seq,
    setQuery,
    setCaseSensitive: (on) => {
      setCaseSensitive(on);
      reveal(position.offset);
    },
    setWholeWord: (on) => {
      setWholeWord(on);
      reveal(position.offset);
    },
    next: () => step(1),
    previous: () => step(-1),
  };
}
