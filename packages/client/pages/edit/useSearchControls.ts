import { useCallback, useEffect, useRef, useState } from "react";
import { anyDialogOpen } from "../../core/ui/focus";
import { pageVariantStore } from "../../core/ui/pageVariant";

// The selection a search starts from: the editor's or the page's, when it is
// a short run of one line.
const SEED_MAX_LENGTH = 200;

function selectedText(): string {
  const active = document.activeElement;
  const text =
    active instanceof HTMLTextAreaElement || active instanceof HTMLInputElement
      ? active.value.slice(active.selectionStart ?? 0, active.selectionEnd ?? 0)
      : (window.getSelection()?.toString() ?? "");
  return text.length <= SEED_MAX_LENGTH && !/[\r\n]/.test(text) ? text : "";
}

export function isFindKey(event: KeyboardEvent): "find" | "search" | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey || event.key.toLowerCase() !== "f") return null;
  return event.shiftKey ? "search" : "find";
}

interface Opened {
  open: boolean;
  // Bumped by each opening key: the field takes the focus again.
  seq: number;
  seed: string;
}

const CLOSED: Opened = { open: false, seq: 0, seed: "" };

// The page's two searches and their keys: Ctrl+F opens the find bar over the
// text, Ctrl+Shift+F the whole-work search in the sidebar's place. Closing
// the search gives the focus back to where it was.
export function useSearchControls(enabled: boolean) {
  const [find, setFind] = useState<Opened>(CLOSED);
  const [search, setSearch] = useState<Opened>(CLOSED);
  const [searchMounted, setSearchMounted] = useState(false);
  const searchOpener = useRef<Element | null>(null);

  const openSearch = useCallback(() => {
    const seed = selectedText();
    if (!search.open) searchOpener.current = document.activeElement;
    setSearchMounted(true);
    setSearch((held) => ({ open: true, seq: held.seq + 1, seed }));
    pageVariantStore.getState().setSidebarOpen(true);
  }, [search.open]);

  const closeSearch = useCallback(() => {
    setSearch((held) => ({ ...held, open: false }));
    const opener = searchOpener.current;
    searchOpener.current = null;
    // After the sidebar is back in place.
    setTimeout(() => {
      if (opener instanceof HTMLElement && opener.isConnected && opener !== document.body) opener.focus();
      else document.querySelector<HTMLElement>(".sidebar-search")?.focus();
    }, 0);
  }, []);

  const closeFind = useCallback(() => setFind((held) => ({ ...held, open: false })), []);

  useEffect(() => {
    if (!enabled) return;
    const onKeyDown = (event: KeyboardEvent) => {
      const which = isFindKey(event);
      if (!which || event.isComposing) return;
      event.preventDefault();
      // A modal dialog keeps the keys to itself.
      if (anyDialogOpen()) return;
      if (which === "search") {
        openSearch();
        return;
      }
      const seed = selectedText();
      setFind((held) => ({ open: true, seq: held.seq + 1, seed }));
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [enabled, openSearch]);

  return { find, closeFind, search, searchMounted, openSearch, closeSearch };
}
