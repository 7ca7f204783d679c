import { createStore } from "zustand/vanilla";
import { rpc } from "../../core/rpc/rpc";
import type { Chapter, Paragraph } from "../types";
import { bindHook } from "./bindHook";
import { holdChaptersOf, receiveChapters } from "./ChapterStore";
import { Freshness } from "./freshness";
import { InflightLoads } from "./inflight";
import { inOrder } from "./order";
import { withEntry } from "./versions";

export interface ParagraphState {
  docId: string | null;
  // A chapter without a key has not been loaded yet.
  paragraphsByChapter: Record<string, Paragraph[]>;
}

export const ParagraphStore = createStore<ParagraphState>()(() => ({ docId: null, paragraphsByChapter: {} }));

export const useParagraphStore = bindHook(ParagraphStore);

const paragraphLoads = new InflightLoads();
const outlineLoads = new InflightLoads();
// Keyed by document and chapter: a list that a save or a deletion changed is
// not replaced by a reply asked for before it.
const freshness = new Freshness();
const listKey = (docId: string, chapterId: string): string => `${docId}:${chapterId}`;

function isCurrent(docId: string): boolean {
  return ParagraphStore.getState().docId === docId;
}

function setChapter(chapterId: string, change: (held: Paragraph[] | undefined) => Paragraph[]): void {
  const { paragraphsByChapter } = ParagraphStore.getState();
  ParagraphStore.setState({
    paragraphsByChapter: withEntry(paragraphsByChapter, chapterId, change(paragraphsByChapter[chapterId])),
  });
}

// A change made here after the server confirmed it.
function changeChapter(chapterId: string, change: (held: Paragraph[] | undefined) => Paragraph[]): void {
  freshness.changed(listKey(ParagraphStore.getState().docId ?? "", chapterId));
  setChapter(chapterId, change);
}

function changeParagraph(chapterId: string, paragraphId: string, changes: Partial<Paragraph>): void {
  const held = ParagraphStore.getState().paragraphsByChapter[chapterId];
  if (!held?.some((paragraph) => paragraph.id === paragraphId)) return;
  changeChapter(chapterId, (list = []) =>
    list.map((paragraph) => (paragraph.id === paragraphId ? { ...paragraph, ...changes } : paragraph)),
  );
}

export function findParagraph(chapterId: string, paragraphId: string): Paragraph | undefined {
  return ParagraphStore.getState().paragraphsByChapter[chapterId]?.find((entry) => entry.id === paragraphId);
}

export function loadParagraphs(docId: string, chapterId: string): Promise<void> {
  return paragraphLoads.run(`${docId}:${chapterId}`, async () => {
    if (!isCurrent(docId)) ParagraphStore.setState({ docId, paragraphsByChapter: {} });
    try {
      const requestedAt = freshness.stamp();
      const paragraphs = await rpc<Paragraph[]>("paragraphs.list", { docId, chapterId });
      if (!isCurrent(docId) || !freshness.accept(listKey(docId, chapterId), requestedAt)) return;
      setChapter(chapterId, () => paragraphs);
    } catch (error) {
      console.error("[loadParagraphs]", error);
      throw error;
    }
  });
}

interface Outline {
  chapters: Chapter[];
  paragraphsByChapter: Record<string, Paragraph[]>;
}

// A work's chapters and every chapter's paragraphs in one call, into
// `ChapterStore` and this store: what opening the work needs to draw it.
export function loadOutline(docId: string): Promise<void> {
  return outlineLoads.run(docId, async () => {
    holdChaptersOf(docId);
    if (!isCurrent(docId)) ParagraphStore.setState({ docId, paragraphsByChapter: {} });
    try {
      const requestedAt = freshness.stamp();
      const outline = await rpc<Outline>("documents.outline", { docId });
      receiveChapters(docId, outline.chapters);
      if (!isCurrent(docId)) return;
      const paragraphsByChapter = { ...ParagraphStore.getState().paragraphsByChapter };
      for (const [chapterId, paragraphs] of Object.entries(outline.paragraphsByChapter)) {
        if (freshness.accept(listKey(docId, chapterId), requestedAt))
          paragraphsByChapter[chapterId] = paragraphs;
      }
      ParagraphStore.setState({ paragraphsByChapter });
    } catch (error) {
      console.error("[loadOutline]", error);
      throw error;
    }
  });
}

export async function createParagraph(docId: string, chapterId: string, name = ""): Promise<Paragraph> {
  const paragraph = await rpc<Paragraph>("paragraphs.create", { docId, chapterId, name });
  if (isCurrent(docId)) changeChapter(chapterId, (held = []) => [...held, paragraph]);
  return paragraph;
}

export async function deleteParagraph(docId: string, chapterId: string, paragraphId: string): Promise<void> {
  await rpc("paragraphs.delete", { docId, chapterId, paragraphId });
  if (!isCurrent(docId)) return;
  if (!ParagraphStore.getState().paragraphsByChapter[chapterId]) return;
  changeChapter(chapterId, (held = []) => held.filter((entry) => entry.id !== paragraphId));
}

export async function updateParagraphDraftId(
  docId: string,
  chapterId: string,
  paragraphId: string,
  draftId: string,
): Promise<void> {
  await rpc("paragraphs.update", { docId, chapterId, paragraphId, currentDraftId: draftId });
  applyDraftId(docId, chapterId, paragraphId, draftId);
}

// Local only: the server already knows (a new version is current at once).
export function applyDraftId(docId: string, chapterId: string, paragraphId: string, draftId: string): void {
  if (isCurrent(docId)) changeParagraph(chapterId, paragraphId, { currentDraftId: draftId });
}

export async function updateParagraphName(
  docId: string,
  chapterId: string,
  paragraphId: string,
  name: string,
): Promise<void> {
  await rpc("paragraphs.update", { docId, chapterId, paragraphId, name });
  if (isCurrent(docId)) changeParagraph(chapterId, paragraphId, { name });
}

export async function reorderParagraphs(
  docId: string,
  chapterId: string,
  paragraphOrder: string[],
): Promise<void> {
  await rpc("paragraphs.reorder", { docId, chapterId, paragraphOrder });
  if (!isCurrent(docId)) return;
  changeChapter(chapterId, (held = []) => inOrder(held, paragraphOrder));
}
