import { useEffect, useRef } from "react";
import { loadDrafts } from "../../data/stores/ParagraphDraftStore";
import { loadParagraphs } from "../../data/stores/ParagraphStore";
import type { Chapter, Paragraph, ParagraphDraft } from "../../data/types";

const ignore = () => {};

// The chapters whose paragraphs the sidebar should ask for: the ones new
// since last time, or every one when none is new and nothing is loaded;
// never one whose paragraphs are held already (the page's boot loaded them).
export function chaptersToLoad(
  ids: readonly string[],
  seen: ReadonlySet<string>,
  paragraphsByChapter: Record<string, unknown> | null,
): string[] {
  const unloaded = (id: string) => paragraphsByChapter?.[id] === undefined;
  const fresh = ids.filter((id) => !seen.has(id));
  if (fresh.length > 0) return fresh.filter(unloaded);
  return ids.length > 0 && ids.every(unloaded) ? [...ids] : [];
}

// Loads what the counts need: each chapter's paragraphs and each paragraph's
// versions, except in the chapters whose versions are on their way
// (`awaitedChapters`), which would otherwise be asked for twice.
export function useSidebarLoads(
  docId: string,
  chapters: readonly Chapter[],
  paragraphsByChapter: Record<string, readonly Paragraph[] | undefined> | null,
  draftsByParagraph: Record<string, readonly ParagraphDraft[] | undefined> | null,
  awaitedChapters: Record<string, true> | null,
): void {
  const seen = useRef({ docId: "", ids: new Set<string>() });
  const latestParagraphs = useRef(paragraphsByChapter);
  useEffect(() => {
    latestParagraphs.current = paragraphsByChapter;
  });

  const chapterCount = chapters.length;
  useEffect(() => {
    if (!docId) return;
    const ids = chapters.map((chapter) => chapter.id);
    const known = seen.current.docId === docId ? seen.current.ids : new Set<string>();
    const load = chaptersToLoad(ids, known, latestParagraphs.current);
    seen.current = { docId, ids: new Set(ids) };
    for (const id of load) loadParagraphs(docId, id).catch(ignore);
    // Follows the number of chapters only, as reordering needs no load.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [docId, chapterCount]);

  useEffect(() => {
    if (!docId || !paragraphsByChapter) return;
    for (const [chapterId, paragraphs] of Object.entries(paragraphsByChapter)) {
      if (awaitedChapters?.[chapterId]) continue;
      for (const paragraph of paragraphs ?? []) {
        if (draftsByParagraph?.[paragraph.id] === undefined) {
          loadDrafts(docId, chapterId, paragraph.id).catch(ignore);
        }
      }
    }
  }, [docId, paragraphsByChapter, draftsByParagraph, awaitedChapters]);
}
