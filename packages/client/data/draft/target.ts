import { getCurrentDraft } from "../../core/ui/drafts";
import { AttachmentStore } from "../stores/AttachmentStore";
import { ParagraphDraftStore } from "../stores/ParagraphDraftStore";
import { ParagraphStore, findParagraph } from "../stores/ParagraphStore";
import type { Attachment, AttachmentDraft, ParagraphDraft } from "../types";

// The edit target (a paragraph or an attachment), the key that names it in
// snapshots, and its versions as the stores hold them.

export interface Selection {
  chapterId: string;
  paragraphId: string;
}

export interface DraftView {
  selection: Selection | null;
  editingAttachmentId: string | null;
  viewingChapterId: string | null;
  viewingFullText: boolean;
}

export type Version = ParagraphDraft | AttachmentDraft;

export const NO_VIEW: DraftView = {
  selection: null,
  editingAttachmentId: null,
  viewingChapterId: null,
  viewingFullText: false,
};

export function targetKeyOf(view: DraftView): string {
  if (view.selection) return `p:${view.selection.chapterId}/${view.selection.paragraphId}`;
  if (view.editingAttachmentId) return `a:${view.editingAttachmentId}`;
  return "";
}

export interface TargetVersions {
  drafts: Version[];
  current: Version | null;
  attachment: Attachment | null;
  hasMore: boolean;
}

const NO_VERSIONS: TargetVersions = { drafts: [], current: null, attachment: null, hasMore: false };

// The versions of the edit target as the stores hold them for `docId`.
export function targetVersions(docId: string, view: DraftView): TargetVersions {
  const { selection, editingAttachmentId } = view;
  if (editingAttachmentId) {
    const held = AttachmentStore.getState();
    if (held.docId !== docId) return NO_VERSIONS;
    const attachment = held.attachments[editingAttachmentId] ?? null;
    const drafts = held.draftsByAttachment[editingAttachmentId] ?? [];
    const current = (attachment && getCurrentDraft(drafts, attachment.currentDraftId)) ?? null;
    return { drafts, current, attachment, hasMore: held.hasMoreByAttachment[editingAttachmentId] ?? false };
  }
  if (selection) {
    const held = ParagraphDraftStore.getState();
    if (held.docId !== docId) return NO_VERSIONS;
    const drafts = held.draftsByParagraph[selection.paragraphId] ?? [];
    const currentId =
      ParagraphStore.getState().docId === docId
        ? findParagraph(selection.chapterId, selection.paragraphId)?.currentDraftId
        : undefined;
    // A paragraph without a current version shows an empty editor.
    const current =
      currentId && drafts.length > 0 ? (drafts.find((draft) => draft.id === currentId) ?? drafts[0]) : null;
    return {
      drafts,
      current,
      attachment: null,
      hasMore: held.hasMoreByParagraph[selection.paragraphId] ?? false,
    };
  }
  return NO_VERSIONS;
}

// Whether the stores hold the target's versions for `docId`; true without a target.
export function versionsLoaded(docId: string, view: DraftView): boolean {
  if (view.selection) {
    const held = ParagraphDraftStore.getState();
    return held.docId === docId && view.selection.paragraphId in held.draftsByParagraph;
  }
  if (view.editingAttachmentId) {
    const held = AttachmentStore.getState();
    return held.docId === docId && view.editingAttachmentId in held.draftsByAttachment;
  }
  return true;
}

// The view a target key names, or null for a key of no known form.
export function viewOfKey(key: string): DraftView | null {
  const paragraph = /^p:([^/]+)\/(.+)$/.exec(key);
  if (paragraph) return { ...NO_VIEW, selection: { chapterId: paragraph[1], paragraphId: paragraph[2] } };
  if (key.startsWith("a:") && key.length > 2) return { ...NO_VIEW, editingAttachmentId: key.slice(2) };
  return null;
}
