import type { Responder } from "./fakeRpc";
import type { Paragraph, ParagraphDraft } from "../data/types";

// A small in-memory document for tests of the draft manager, answering the
// calls it makes.
export interface FixtureServer {
  respond: Responder;
  paragraphs: Record<string, Paragraph[]>;
  drafts: Record<string, ParagraphDraft[]>;
  fail: Set<string>;
}

let clock = Date.parse("2026-01-01T00:00:00.000Z");
const nextTime = () => new Date((clock += 1000)).toISOString();

export function fixtureServer(chapterCount: number, paragraphsPerChapter: number): FixtureServer {
  const chapters = Array.from({ length: chapterCount }, (_, index) => ({
    id: `c${index + 1}`,
    title: `Chapter ${index + 1}`,
  }));
  const paragraphs: Record<string, Paragraph[]> = {};
  const drafts: Record<string, ParagraphDraft[]> = {};
  for (const chapter of chapters) {
    paragraphs[chapter.id] = Array.from({ length: paragraphsPerChapter }, (_, index) => {
      const id = `${chapter.id}p${index + 1}`;
      drafts[id] = [{ id: `${id}v1`, content: `saved ${id}`, timeCreated: nextTime() }];
      return { id, name: "", currentDraftId: `${id}v1` };
    });
  }
  const findParagraph = (paragraphId: string): Paragraph | undefined =>
    Object.values(paragraphs)
      .flat()
      .find((entry) => entry.id === paragraphId);
  const server: FixtureServer = {
    paragraphs,
    drafts,
    fail: new Set(),
    respond: (action, payload) => {
      if (server.fail.has(action)) return new Error(`${action} failed`);
      const paragraphId = payload.paragraphId as string;
      switch (action) {
        case "chapters.list":
          return chapters.map((chapter) => ({ ...chapter }));
        case "attachments.list":
          return [];
        case "attachments.ensure":
          return { type: payload.type, currentDraftId: "" };
        case "attachmentDrafts.list":
          return [];
        case "paragraphs.list":
          return (paragraphs[payload.chapterId as string] ?? []).map((paragraph) => ({ ...paragraph }));
        case "documents.outline":
          return {
            chapters: chapters.map((chapter) => ({ ...chapter })),
            paragraphsByChapter: Object.fromEntries(
              chapters.map((chapter) => [
                chapter.id,
                (paragraphs[chapter.id] ?? []).map((paragraph) => ({ ...paragraph })),
              ]),
            ),
          };
        case "paragraphDrafts.list": {
          const all = drafts[paragraphId] ?? [];
          return typeof payload.limit === "number" ? all.slice(0, payload.limit) : all;
        }
        case "paragraphDrafts.listChapter":
          return (paragraphs[payload.chapterId as string] ?? []).map((paragraph) => ({
            paragraphId: paragraph.id,
            drafts: (drafts[paragraph.id] ?? []).slice(0, payload.limit as number),
          }));
        case "paragraphDrafts.create": {
          const draft = {
            id: `${paragraphId}v${(drafts[paragraphId]?.length ?? 0) + 1}`,
            content: payload.content as string,
            timeCreated: nextTime(),
          };
          drafts[paragraphId] = [draft, ...(drafts[paragraphId] ?? [])];
          const paragraph = findParagraph(paragraphId);
          if (paragraph) paragraph.currentDraftId = draft.id;
          return draft;
        }
        case "paragraphs.update": {
          const paragraph = findParagraph(paragraphId);
          if (paragraph && typeof payload.currentDraftId === "string") {
            paragraph.currentDraftId = payload.currentDraftId;
          }
          return undefined;
        }
        case "paragraphDrafts.delete":
          drafts[paragraphId] = (drafts[paragraphId] ?? []).filter((draft) => draft.id !== payload.draftId);
          return undefined;
        case "paragraphs.delete": {
          const chapterId = payload.chapterId as string;
          paragraphs[chapterId] = (paragraphs[chapterId] ?? []).filter((entry) => entry.id !== paragraphId);
          return undefined;
        }
        case "chapters.delete": {
          const index = chapters.findIndex((chapter) => chapter.id === payload.chapterId);
          if (index >= 0) chapters.splice(index, 1);
          return undefined;
        }
        default:
          return new Error(`unexpected ${action}`);
      }
    },
  };
  return server;
}
