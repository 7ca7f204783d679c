import { rpc } from "../../core/rpc/rpc";
import { getCurrentDraft } from "../../core/ui/drafts";
import { runPool } from "../draft/runPool";
import * as attachmentOps from "../stores/AttachmentStore";
import { AttachmentStore } from "../stores/AttachmentStore";
import * as draftOps from "../stores/ParagraphDraftStore";
import { ParagraphDraftStore } from "../stores/ParagraphDraftStore";
import { applyDraftId, findParagraph, updateParagraphDraftId } from "../stores/ParagraphStore";
import type { ParagraphDraft } from "../types";
import type { MatchOptions } from "./matchText";
import { hitTargetKey, type SearchHit } from "./workSearch";

// Replacing found text: one hit as a new version made here, every hit through
// `documents.replace`, and undoing either by making the versions they replaced
// current again. Every replacement is a new version; none changes a stored one.

export interface ReplacedText {
  kind: "paragraph" | "attachment";
  chapterId?: string;
  paragraphId?: string;
  attachmentType?: string;
  // The version that was the text before, and the one the replacement made.
  previousDraftId: string;
  draftId: string;
}

export interface ReplaceOutcome {
  replaced: number;
  texts: ReplacedText[];
}

// The hit no longer stands where it was found: the text changed since.
export class StaleHitError extends Error {
  constructor() {
    super("the text changed since the search");
    this.name = "StaleHitError";
  }
}

type Target = Pick<SearchHit, "kind" | "chapterId" | "paragraphId" | "attachmentType">;

// The version that is the target's text, as the stores hold it.
export function storedText(docId: string, target: Target): ParagraphDraft | undefined {
  if (target.kind === "attachment") {
    const held = AttachmentStore.getState();
    const type = target.attachmentType ?? "";
    if (held.docId !== docId) return undefined;
    return getCurrentDraft(held.draftsByAttachment[type], held.attachments[type]?.currentDraftId);
  }
  const held = ParagraphDraftStore.getState();
  if (held.docId !== docId) return undefined;
  const paragraph = findParagraph(target.chapterId ?? "", target.paragraphId ?? "");
  return getCurrentDraft(held.draftsByParagraph[target.paragraphId ?? ""], paragraph?.currentDraftId);
}

// Replaces one hit of a stored text (an unsaved one must be saved first) as a new version.
export async function replaceHit(
  docId: string,
  hit: SearchHit,
  replacement: string,
): Promise<ReplaceOutcome> {
  const current = storedText(docId, hit);
  const stands =
    current !== undefined &&
    (hit.unsaved || current.id === hit.draftId) &&
    current.content.slice(hit.offset, hit.offset + hit.length) === hit.match;
  if (!current || !stands) throw new StaleHitError();
  const text =
    current.content.slice(0, hit.offset) + replacement + current.content.slice(hit.offset + hit.length);
  const made =
    hit.kind === "attachment"
      ? await attachmentOps.createDraft(docId, hit.attachmentType ?? "", text)
      : await draftOps.createDraft(docId, hit.chapterId ?? "", hit.paragraphId ?? "", text);
  const { kind, chapterId, paragraphId, attachmentType } = hit;
  return {
    replaced: 1,
    texts: [{ kind, chapterId, paragraphId, attachmentType, previousDraftId: current.id, draftId: made.id }],
  };
}

interface ReplaceReply {
  replaced: number;
  versions: {
    kind: "paragraph" | "attachment";
    paragraphId?: string;
    attachmentType?: string;
    draftId: string;
  }[];
}

// Replaces every hit listed (all of them, stored texts; the unsaved text saved
// first) in one call, then shows the new versions.
export async function replaceHits(
  docId: string,
  hits: readonly SearchHit[],
  query: string,
  replacement: string,
  options: MatchOptions,
): Promise<ReplaceOutcome> {
  const before = new Map<string, { target: Target; draftId: string }>();
  for (const hit of hits) {
    const draftId = hit.unsaved ? storedText(docId, hit)?.id : hit.draftId;
    if (!draftId) throw new StaleHitError();
    before.set(hitTargetKey(hit), { target: hit, draftId });
  }
  const reply = await rpc<ReplaceReply>("documents.replace", {
    docId,
    query,
    replacement,
    caseSensitive: options.caseSensitive === true,
    wholeWord: options.wholeWord === true,
    draftIds: [...new Set([...before.values()].map((entry) => entry.draftId))],
  });
  const texts = reply.versions.flatMap((version): ReplacedText[] => {
    const chapterId = version.kind === "paragraph" ? findChapterOf(before, version.paragraphId) : undefined;
    const previous = before.get(hitTargetKey({ ...version, chapterId }));
    return previous ? [{ ...version, chapterId, previousDraftId: previous.draftId }] : [];
  });
  await showNewVersions(docId, texts);
  return { replaced: reply.replaced, texts };
}

function findChapterOf(
  before: Map<string, { target: Target }>,
  paragraphId: string | undefined,
): string | undefined {
  for (const { target } of before.values()) {
    if (target.kind === "paragraph" && target.paragraphId === paragraphId) return target.chapterId;
  }
  return undefined;
}

// The stores learn the new current versions at once, then load them: one
// call per chapter and per attachment.
async function showNewVersions(docId: string, texts: readonly ReplacedText[]): Promise<void> {
  const chapters = new Set<string>();
  const types = new Set<string>();
  for (const text of texts) {
    if (text.kind === "paragraph" && text.chapterId && text.paragraphId) {
      applyDraftId(docId, text.chapterId, text.paragraphId, text.draftId);
      chapters.add(text.chapterId);
    } else if (text.attachmentType) {
      attachmentOps.applyAttachmentDraftId(docId, text.attachmentType, text.draftId);
      types.add(text.attachmentType);
    }
  }
  const loads = [
    ...[...chapters].map((chapterId) => () => draftOps.loadChapterDrafts(docId, chapterId)),
    ...[...types].map((type) => () => attachmentOps.loadDrafts(docId, type)),
  ];
  await runPool(loads, (load) => load());
}

// Makes the replaced versions current again where the replacement still is
// the text; a text changed since keeps its newer version. Answers how many
// were restored.
export async function undoReplace(docId: string, texts: readonly ReplacedText[]): Promise<number> {
  let restored = 0;
  await runPool(texts, async (text) => {
    if (storedText(docId, text)?.id !== text.draftId) return;
    if (text.kind === "attachment") {
      await attachmentOps.switchDraft(docId, text.attachmentType ?? "", text.previousDraftId);
    } else {
      await updateParagraphDraftId(docId, text.chapterId ?? "", text.paragraphId ?? "", text.previousDraftId);
    }
    restored++;
  });
  return restored;
}
