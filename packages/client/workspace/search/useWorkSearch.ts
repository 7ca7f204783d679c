import { useDeferredValue, useEffect, useMemo, useRef, useState } from "react";
import { failureText } from "../../data/draft/failureText";
import { AttachmentStore } from "../../data/stores/AttachmentStore";
import { ParagraphDraftStore } from "../../data/stores/ParagraphDraftStore";
import { ParagraphStore } from "../../data/stores/ParagraphStore";
import {
  QUERY_MAX_LENGTH,
  searchWork,
  withUnsavedText,
  type OpenText,
  type SearchOptions,
  type SearchResults,
} from "../../data/search/workSearch";

// A search starts once the writer pauses typing, and again after stored texts change.
const SEARCH_DELAY_MS = 250;

export type SearchStatus = "idle" | "searching" | "done" | "failed";

export interface WorkSearch {
  query: string;
  options: SearchOptions;
  status: SearchStatus;
  error: string;
  // The server's results with the unsaved text in place of its stored one.
  results: SearchResults | null;
  // What those results were found for.
  foundFor: { query: string; options: SearchOptions };
  setQuery: (query: string) => void;
  setOption: (name: keyof SearchOptions, on: boolean) => void;
  // Searches again now (after a replacement, or a stale hit).
  refresh: () => void;
}

interface Searched {
  key: string;
  query: string;
  options: SearchOptions;
  results: SearchResults | null;
  error: string;
}

// The whole-work search of the panel: what is asked, and what was found for
// it. `order` lists the texts' keys in reading order.
export function useWorkSearch(
  docId: string,
  active: boolean,
  openText: OpenText | null,
  order: readonly string[],
): WorkSearch {
  const [query, setQuery] = useState("");
  const [options, setOptions] = useState<SearchOptions>({});
  // A refresh the panel asks for (after a replacement) holds the results back
  // until it is answered; one of the stores' changes (a text saved, drafts
  // loaded) runs in the background and leaves them usable: a replacement
  // made on them meanwhile is checked against the stored text anyway.
  const [refreshSeq, setRefreshSeq] = useState(0);
  const [backgroundSeq, setBackgroundSeq] = useState(0);
  const [searched, setSearched] = useState<Searched>({
    key: "",
    query: "",
    options: {},
    results: null,
    error: "",
  });
  const trimmedQuery = query.length > QUERY_MAX_LENGTH ? query.slice(0, QUERY_MAX_LENGTH) : query;
  const questionKey = JSON.stringify([docId, trimmedQuery, options, refreshSeq]);
  const askKey = JSON.stringify([questionKey, backgroundSeq]);

  // Saved texts change the results: they are asked for again, a moment later.
  useEffect(() => {
    if (!active) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const later = () => {
      clearTimeout(timer);
      timer = setTimeout(() => setBackgroundSeq((seq) => seq + 1), SEARCH_DELAY_MS);
    };
    const unsubscribers = [
      ParagraphDraftStore.subscribe(later),
      ParagraphStore.subscribe(later),
      AttachmentStore.subscribe(later),
    ];
    return () => {
      clearTimeout(timer);
      for (const unsubscribe of unsubscribers) unsubscribe();
    };
  }, [active]);

  const latestAsk = useRef(askKey);
  useEffect(() => {
    latestAsk.current = askKey;
    if (!active || !docId || !trimmedQuery) return;
    const timer = setTimeout(() => {
      searchWork(docId, trimmedQuery, options).then(
        (results) => {
          if (latestAsk.current !== askKey) return;
          setSearched({ key: questionKey, query: trimmedQuery, options, results, error: "" });
        },
        (error: unknown) => {
          if (latestAsk.current !== askKey) return;
          const message = failureText(error, "error.loadFailed");
          setSearched({ key: questionKey, query: trimmedQuery, options, results: null, error: message });
        },
      );
    }, SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [askKey, questionKey, active, docId, trimmedQuery, options]);

  // The unsaved text is searched here, as the writer types.
  const deferredOpen = useDeferredValue(openText);
  const stale = searched.key !== questionKey;
  // Over the results, the unsaved text is searched for what they were found for.
  const results = useMemo(
    () =>
      searched.results
        ? withUnsavedText(searched.results, deferredOpen, searched.query, searched.options, order)
        : null,
    [searched, deferredOpen, order],
  );

  const status: SearchStatus = !trimmedQuery
    ? "idle"
    : stale
      ? "searching"
      : searched.error
        ? "failed"
        : "done";
  return {
    query,
    options,
    status,
    error: searched.error,
    results: trimmedQuery ? results : null,
    foundFor: { query: searched.query, options: searched.options },
    setQuery,
    setOption: (name, on) => setOptions((held) => ({ ...held, [name]: on })),
    refresh: () => setRefreshSeq((seq) => seq + 1),
  };
}
