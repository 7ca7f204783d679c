import { createStore } from "zustand/vanilla";
import { rpc } from "../../core/rpc/rpc";
import type { Chapter } from "../types";
import { bindHook } from "./bindHook";
import { InflightLoads } from "./inflight";
import { inOrder } from "./order";

export interface ChapterState {
  docId: string | null;
  chapters: Chapter[];
}

export const ChapterStore = createStore<ChapterState>()(() => ({ docId: null, chapters: [] }));

export const useChapterStore = bindHook(ChapterStore);

const chapterLoads = new InflightLoads();

function isCurrent(docId: string): boolean {
  return ChapterStore.getState().docId === docId;
}

// Called as a load of `docId`'s chapters starts: the store holds that
// document from now on, so a reply for the one held before is dropped.
export function holdChaptersOf(docId: string): void {
  if (!isCurrent(docId)) ChapterStore.setState({ docId, chapters: [] });
}

export function receiveChapters(docId: string, chapters: Chapter[]): void {
  if (isCurrent(docId)) ChapterStore.setState({ chapters });
}

export function loadChapters(docId: string): Promise<void> {
  return chapterLoads.run(docId, async () => {
    holdChaptersOf(docId);
    try {
      receiveChapters(docId, await rpc<Chapter[]>("chapters.list", { docId }));
    } catch (error) {
      console.error("[loadChapters]", error);
      throw error;
    }
  });
}

export async function createChapter(docId: string, title: string): Promise<Chapter> {
  const chapter = await rpc<Chapter>("chapters.create", { docId, title });
  if (isCurrent(docId)) ChapterStore.setState((state) => ({ chapters: [...state.chapters, chapter] }));
  return chapter;
}

export async function updateChapter(
  docId: string,
  chapterId: string,
  changes: Partial<Chapter>,
): Promise<void> {
  const chapter = await rpc<Chapter>("chapters.update", { docId, chapterId, ...changes });
  if (!isCurrent(docId)) return;
  ChapterStore.setState((state) => ({
    chapters: state.chapters.map((entry) => (entry.id === chapterId ? chapter : entry)),
  }));
}

export async function deleteChapter(docId: string, chapterId: string): Promise<void> {
  await rpc("chapters.delete", { docId, chapterId });
  if (!isCurrent(docId)) return;
  ChapterStore.setState((state) => ({ chapters: state.chapters.filter((entry) => entry.id !== chapterId) }));
}

export async function reorderChapters(docId: string, chapterOrder: string[]): Promise<void> {
  await rpc("documents.reorderChapters", { docId, chapterOrder });
  if (!isCurrent(docId)) return;
  ChapterStore.setState((state) => ({ chapters: inOrder(state.chapters, chapterOrder) }));
}
