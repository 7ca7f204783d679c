import { useEffect, useMemo } from "react";
import { loadConversations, targetKey, useConversationStore } from "../../data/stores/ConversationStore";
import type { Conversation, ConversationType, Turn } from "../../data/types";

interface HeldVersion {
  id: string;
  timeCreated: string;
}

const NO_VERSIONS: readonly HeldVersion[] = [];

// The ids of the shown text's other versions, newest first; none for a
// subject whose conversations are not tied to a version.
export function earlierVersionIds(
  type: ConversationType,
  versions: readonly HeldVersion[],
  draftId: string | undefined,
): string[] {
  if (type !== "paragraph_review" && type !== "attachment_review") return [];
  return [...versions]
    .sort((a, b) => (a.timeCreated < b.timeCreated ? 1 : -1))
    .map((version) => version.id)
    .filter((id) => id !== draftId);
}

// The conversations of the panel's subject: those about the shown version
// first, then those about its other versions, so a review stays at hand
// after the text it advised on has been saved anew.
export function useConversationList(
  docId: string,
  parentId: string,
  type: ConversationType,
  draftId: string | undefined,
  versions: readonly HeldVersion[] = NO_VERSIONS,
): Conversation[] {
  const listKey = targetKey(parentId, draftId);
  // One text for the ids, so the loads follow the list's content, not its identity.
  const earlierKey = earlierVersionIds(type, versions, draftId).join("\n");

  useEffect(() => {
    if (!earlierKey) return;
    for (const versionId of earlierKey.split("\n")) {
      loadConversations(docId, parentId, type, versionId).catch(() => {});
    }
  }, [docId, parentId, type, earlierKey]);

  const held = useConversationStore((state) => state.conversations);
  return useMemo(() => {
    const shown = held[listKey] ?? [];
    if (!earlierKey) return shown;
    return [...shown, ...earlierKey.split("\n").flatMap((versionId) => held[versionId] ?? [])];
  }, [held, listKey, earlierKey]);
}

// Whether a conversation is about a held version other than the shown one:
// its review was of a text that has been revised since.
export function reviewedEarlier(
  conversation: Pick<Conversation, "draftId"> | undefined,
  draftId: string | undefined,
  versions: readonly HeldVersion[],
): boolean {
  const reviewedId = conversation?.draftId;
  if (!reviewedId || !draftId || reviewedId === draftId) return false;
  return versions.some((version) => version.id === reviewedId);
}

// Whether the conversation holds a review to check a revision against: an
// answer with text to a turn that is not itself a revision check.
export function holdsReview(turns: readonly Turn[]): boolean {
  return turns.some((turn) => !turn.revisionCheck && Boolean(turn.answers[turn.currentAnswerIndex]?.content));
}
