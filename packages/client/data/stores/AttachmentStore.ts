import { createStore } from "zustand/vanilla";
import { isPluginHandled, rpc } from "../../core/rpc/rpc";
import type { Attachment, AttachmentDraft, Template } from "../types";
import { bindHook } from "./bindHook";
import { Freshness } from "./freshness";
import { InflightLoads } from "./inflight";
import { VERSION_PAGE_LIMIT, firstPageOfVersions, withEntry } from "./versions";

export interface AttachmentState {
  docId: string | null;
  templates: Template[];
  attachments: Record<string, Attachment>;
  draftsByAttachment: Record<string, AttachmentDraft[]>;
  hasMoreByAttachment: Record<string, boolean>;
}

export const AttachmentStore = createStore<AttachmentState>()(() => ({
  docId: null,
  templates: [],
  attachments: {},
  draftsByAttachment: {},
  hasMoreByAttachment: {},
}));

export const useAttachmentStore = bindHook(AttachmentStore);

const draftLoads = new InflightLoads();
const ensureLoads = new InflightLoads();
// Version lists keyed by document and type: a reply asked for before a save
// or a deletion does not replace the list that change made.
const freshness = new Freshness();
const listKey = (docId: string, type: string): string => `${docId}:${type}`;

function isCurrent(docId: string): boolean {
  return AttachmentStore.getState().docId === docId;
}

// Holds one document at a time; templates belong to no document and stay.
function switchTo(docId: string): void {
  if (isCurrent(docId)) return;
  AttachmentStore.setState({ docId, attachments: {}, draftsByAttachment: {}, hasMoreByAttachment: {} });
}

function currentDraftIdOf(type: string): string {
  return AttachmentStore.getState().attachments[type]?.currentDraftId ?? "";
}

function setCurrentDraftId(type: string, draftId: string): void {
  const { attachments } = AttachmentStore.getState();
  const attachment = attachments[type];
  if (!attachment) return;
  AttachmentStore.setState({
    attachments: withEntry(attachments, type, { ...attachment, currentDraftId: draftId }),
  });
}

export async function loadTemplates(): Promise<void> {
  // Templates do not change while the page script lives.
  if (AttachmentStore.getState().templates.length > 0) return;
  try {
    const templates = await rpc<Template[]>("templates.list", {});
    AttachmentStore.setState({ templates });
  } catch (error) {
    if (isPluginHandled(error)) return;
    console.error("[loadTemplates]", error);
    throw error;
  }
}

export async function loadAttachments(docId: string): Promise<void> {
  switchTo(docId);
  try {
    const reply = await rpc<Attachment[]>("attachments.list", { docId });
    if (!isCurrent(docId)) return;
    const attachments: Record<string, Attachment> = {};
    // A later entry of the same type wins.
    for (const attachment of reply) attachments[attachment.type] = attachment;
    AttachmentStore.setState({ attachments });
  } catch (error) {
    console.error("[loadAttachments]", error);
    throw error;
  }
}

export function ensureAttachment(docId: string, type: string): Promise<Attachment> {
  const held = isCurrent(docId) ? AttachmentStore.getState().attachments[type] : undefined;
  if (held) return Promise.resolve(held);
  return ensureLoads.run(`${docId}:${type}`, async () => {
    const attachment = await rpc<Attachment>("attachments.ensure", { docId, type });
    if (isCurrent(docId)) {
      const { attachments } = AttachmentStore.getState();
      AttachmentStore.setState({ attachments: withEntry(attachments, type, attachment) });
    }
    return attachment;
  });
}

export function loadDrafts(docId: string, type: string): Promise<void> {
  return draftLoads.run(`${docId}:${type}`, () => {
    switchTo(docId);
    return fetchFirstPage(docId, type);
  });
}

async function fetchFirstPage(docId: string, type: string): Promise<void> {
  try {
    const requestedAt = freshness.stamp();
    const reply = await rpc<AttachmentDraft[]>("attachmentDrafts.list", {
      docId,
      type,
      limit: VERSION_PAGE_LIMIT,
    });
    if (!isCurrent(docId) || !freshness.accept(listKey(docId, type), requestedAt)) return;
    const { shown, hasMore } = firstPageOfVersions(reply, currentDraftIdOf(type));
    const state = AttachmentStore.getState();
    AttachmentStore.setState({
      draftsByAttachment: withEntry(state.draftsByAttachment, type, shown),
      hasMoreByAttachment: withEntry(state.hasMoreByAttachment, type, hasMore),
    });
  } catch (error) {
    console.error("[loadDrafts]", error);
    throw error;
  }
}

export async function expandDrafts(docId: string, type: string): Promise<void> {
  const requestedAt = freshness.stamp();
  const drafts = await rpc<AttachmentDraft[]>("attachmentDrafts.list", { docId, type });
  if (!isCurrent(docId) || !freshness.accept(listKey(docId, type), requestedAt)) return;
  const state = AttachmentStore.getState();
  AttachmentStore.setState({
    draftsByAttachment: withEntry(state.draftsByAttachment, type, drafts),
    hasMoreByAttachment: withEntry(state.hasMoreByAttachment, type, false),
  });
}

export async function createDraft(docId: string, type: string, content: string): Promise<AttachmentDraft> {
  const draft = await rpc<AttachmentDraft>("attachmentDrafts.create", { docId, type, content });
  if (isCurrent(docId)) {
    freshness.changed(listKey(docId, type));
    const { draftsByAttachment } = AttachmentStore.getState();
    const held = draftsByAttachment[type] ?? [];
    AttachmentStore.setState({ draftsByAttachment: withEntry(draftsByAttachment, type, [draft, ...held]) });
    setCurrentDraftId(type, draft.id);
  }
  return draft;
}

export async function switchDraft(docId: string, type: string, draftId: string): Promise<void> {
  await rpc("attachments.update", { docId, type, currentDraftId: draftId });
  if (isCurrent(docId)) setCurrentDraftId(type, draftId);
}

export async function deleteDraft(docId: string, type: string, draftId: string): Promise<void> {
  await rpc("attachmentDrafts.delete", { docId, type, draftId });
  if (!isCurrent(docId)) return;
  freshness.changed(listKey(docId, type));
  const { draftsByAttachment } = AttachmentStore.getState();
  const remaining = (draftsByAttachment[type] ?? []).filter((draft) => draft.id !== draftId);
  AttachmentStore.setState({ draftsByAttachment: withEntry(draftsByAttachment, type, remaining) });
  if (currentDraftIdOf(type) === draftId) setCurrentDraftId(type, remaining[0]?.id ?? "");
}
