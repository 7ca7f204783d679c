import { createStore } from "zustand/vanilla";
import { rpc } from "../../core/rpc/rpc";
import type { ParagraphDraft } from "../types";
import { bindHook } from "./bindHook";
import { Freshness } from "./freshness";
import { InflightLoads } from "./inflight";
import { ParagraphStore, applyDraftId, findParagraph } from "./ParagraphStore";
import { VERSION_PAGE_LIMIT, firstPageOfVersions, withEntry } from "./versions";

export interface ParagraphDraftState {
  docId: string | null;
  // A paragraph without a key has not been loaded; an empty list has no versions.
  draftsByParagraph: Record<string, ParagraphDraft[]>;
  hasMoreByParagraph: Record<string, boolean>;
  // Chapters whose versions a load of the whole document will bring: nobody
  // needs to ask for their paragraphs one by one meanwhile.
  awaitedChapters: Record<string, true>;
}

export const ParagraphDraftStore = createStore<ParagraphDraftState>()(() => ({
  docId: null,
  draftsByParagraph: {},
  hasMoreByParagraph: {},
  awaitedChapters: {},
}));

export const useParagraphDraftStore = bindHook(ParagraphDraftStore);

const draftLoads = new InflightLoads();
const chapterDraftLoads = new InflightLoads();
// Keyed by document and paragraph.
const freshness = new Freshness();
const listKey = (docId: string, paragraphId: string): string => `${docId}:${paragraphId}`;

function isCurrent(docId: string): boolean {
  return ParagraphDraftStore.getState().docId === docId;
}

function holdDocument(docId: string): void {
  if (isCurrent(docId)) return;
  ParagraphDraftStore.setState({ docId, draftsByParagraph: {}, hasMoreByParagraph: {}, awaitedChapters: {} });
}

function withoutKey(record: Record<string, true>, key: string): Record<string, true> {
  if (!(key in record)) return record;
  const rest = { ...record };
  delete rest[key];
  return rest;
}

// Marks the chapters whose versions are about to be loaded a chapter at a time.
export function awaitChapterDrafts(docId: string, chapterIds: readonly string[]): void {
  holdDocument(docId);
  const awaitedChapters = { ...ParagraphDraftStore.getState().awaitedChapters };
  for (const chapterId of chapterIds) awaitedChapters[chapterId] = true;
  ParagraphDraftStore.setState({ awaitedChapters });
}

// The chapters' versions will not come after all (the load failed or stopped).
export function stopAwaitingChapterDrafts(docId: string): void {
  if (isCurrent(docId)) ParagraphDraftStore.setState({ awaitedChapters: {} });
}

// Whether the store holds the version lists of every paragraph of the chapter.
export function chapterDraftsHeld(docId: string, chapterId: string): boolean {
  const paragraphs = ParagraphStore.getState();
  const list = paragraphs.docId === docId ? paragraphs.paragraphsByChapter[chapterId] : undefined;
  if (!list || !isCurrent(docId)) return false;
  const { draftsByParagraph } = ParagraphDraftStore.getState();
  return list.every((paragraph) => paragraph.id in draftsByParagraph);
}

function setVersions(paragraphId: string, drafts: ParagraphDraft[], hasMore?: boolean): void {
  const state = ParagraphDraftStore.getState();
  ParagraphDraftStore.setState({
    draftsByParagraph: withEntry(state.draftsByParagraph, paragraphId, drafts),
    ...(hasMore === undefined
      ? {}
      : { hasMoreByParagraph: withEntry(state.hasMoreByParagraph, paragraphId, hasMore) }),
  });
}

export function loadDrafts(docId: string, chapterId: string, paragraphId: string): Promise<void> {
  return draftLoads.run(`${docId}:${chapterId}:${paragraphId}`, async () => {
    holdDocument(docId);
    try {
      const requestedAt = freshness.stamp();
      const reply = await rpc<ParagraphDraft[]>("paragraphDrafts.list", {
        docId,
        chapterId,
        paragraphId,
        limit: VERSION_PAGE_LIMIT,
      });
      if (!isCurrent(docId) || !freshness.accept(listKey(docId, paragraphId), requestedAt)) return;
      // The current draft as held when the reply arrives.
      const currentId = findParagraph(chapterId, paragraphId)?.currentDraftId ?? "";
      const { shown, hasMore } = firstPageOfVersions(reply, currentId);
      setVersions(paragraphId, shown, hasMore);
    } catch (error) {
      console.error("[loadDrafts]", error);
      throw error;
    }
  });
}

interface ChapterVersionPage {
  paragraphId: string;
  drafts: ParagraphDraft[];
}

// The first page of versions of every paragraph of a chapter, in one call and
// one store update: opening a long document would otherwise ask once per
// paragraph.
export function loadChapterDrafts(docId: string, chapterId: string): Promise<void> {
  return chapterDraftLoads.run(`${docId}:${chapterId}`, async () => {
    holdDocument(docId);
    let reply: ChapterVersionPage[] = [];
    const requestedAt = freshness.stamp();
    try {
      reply = await rpc<ChapterVersionPage[]>("paragraphDrafts.listChapter", {
        docId,
        chapterId,
        limit: VERSION_PAGE_LIMIT,
      });
    } catch (error) {
      console.error("[loadChapterDrafts]", error);
      throw error;
    } finally {
      if (isCurrent(docId)) {
        const state = ParagraphDraftStore.getState();
        const draftsByParagraph = { ...state.draftsByParagraph };
        const hasMoreByParagraph = { ...state.hasMoreByParagraph };
        for (const { paragraphId, drafts } of reply) {
          if (!freshness.accept(listKey(docId, paragraphId), requestedAt)) continue;
          const currentId = findParagraph(chapterId, paragraphId)?.currentDraftId ?? "";
          const { shown, hasMore } = firstPageOfVersions(drafts, currentId);
          draftsByParagraph[paragraphId] = shown;
          hasMoreByParagraph[paragraphId] = hasMore;
        }
        ParagraphDraftStore.setState({
          draftsByParagraph,
          hasMoreByParagraph,
          awaitedChapters: withoutKey(state.awaitedChapters, chapterId),
        });
      }
    }
  });
}

export async function expandDrafts(docId: string, chapterId: string, paragraphId: string): Promise<void> {
  const requestedAt = freshness.stamp();
  const drafts = await rpc<ParagraphDraft[]>("paragraphDrafts.list", { docId, chapterId, paragraphId });
  if (!isCurrent(docId) || !freshness.accept(listKey(docId, paragraphId), requestedAt)) return;
  setVersions(paragraphId, drafts, false);
}

export async function createDraft(
  docId: string,
  chapterId: string,
  paragraphId: string,
  content: string,
): Promise<ParagraphDraft> {
  const draft = await rpc<ParagraphDraft>("paragraphDrafts.create", {
    docId,
    chapterId,
    paragraphId,
    content,
  });
  if (isCurrent(docId)) {
    freshness.changed(listKey(docId, paragraphId));
    const held = ParagraphDraftStore.getState().draftsByParagraph[paragraphId] ?? [];
    setVersions(paragraphId, [draft, ...held]);
  }
  // The server made it current already.
  applyDraftId(docId, chapterId, paragraphId, draft.id);
  return draft;
}

export async function deleteDraft(
  docId: string,
  chapterId: string,
  paragraphId: string,
  draftId: string,
): Promise<void> {
  await rpc("paragraphDrafts.delete", { docId, chapterId, paragraphId, draftId });
  if (!isCurrent(docId)) return;
  freshness.changed(listKey(docId, paragraphId));
  const remaining = (ParagraphDraftStore.getState().draftsByParagraph[paragraphId] ?? []).filter(
    (draft) => draft.id !== draftId,
  );
  setVersions(paragraphId, remaining);
  if (findParagraph(chapterId, paragraphId)?.currentDraftId === draftId) {
    applyDraftId(docId, chapterId, paragraphId, remaining[0]?.id ?? "");
  }
}
