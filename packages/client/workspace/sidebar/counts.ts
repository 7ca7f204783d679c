import { getCurrentDraft } from "../../core/ui/drafts";
import { charCount } from "../../core/ui/format";
import type { Chapter, Paragraph, ParagraphDraft } from "../../data/types";

export interface ChapterCount {
  loaded: boolean;
  count: number;
}

export interface SidebarCounts {
  // Absent while a paragraph's version list is not loaded or is empty.
  paragraphs: Record<string, number | undefined>;
  chapters: Record<string, ChapterCount>;
  loaded: boolean;
  total: number;
}

// A saved version never changes, so its count is kept with it: a save or a
// switch recounts one version, not the whole book.
const countsByVersion = new WeakMap<object, number>();

export function versionCount(draft: ParagraphDraft): number {
  let count = countsByVersion.get(draft);
  if (count === undefined) {
    count = charCount(draft.content);
    countsByVersion.set(draft, count);
  }
  return count;
}

export function sidebarCounts(
  chapters: readonly Chapter[],
  paragraphsByChapter: Record<string, readonly Paragraph[] | undefined>,
  draftsByParagraph: Record<string, readonly ParagraphDraft[] | undefined>,
): SidebarCounts {
  const result: SidebarCounts = { paragraphs: {}, chapters: {}, loaded: true, total: 0 };
  for (const chapter of chapters) {
    const paragraphs = paragraphsByChapter[chapter.id];
    let loaded = paragraphs !== undefined;
    let count = 0;
    for (const paragraph of paragraphs ?? []) {
      const drafts = draftsByParagraph[paragraph.id];
      if (drafts === undefined) {
        loaded = false;
        continue;
      }
      const current = getCurrentDraft(drafts, paragraph.currentDraftId);
      if (!current) continue;
      const paragraphCount = versionCount(current);
      result.paragraphs[paragraph.id] = paragraphCount;
      count += paragraphCount;
    }
    result.chapters[chapter.id] = { loaded, count };
    if (!loaded) result.loaded = false;
    result.total += count;
  }
  return result;
}

// The larger of 14 and 0.6 of the given size, rounded.
export function iconSize(size: number): number {
  return Math.max(14, Math.round(0.6 * size));
}
