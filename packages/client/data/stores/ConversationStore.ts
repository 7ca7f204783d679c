import { createStore } from "zustand/vanilla";
import { rpc } from "../../core/rpc/rpc";
import type { Conversation, ConversationType, Turn } from "../types";
import { bindHook } from "./bindHook";
import { InflightLoads } from "./inflight";
import { withEntry } from "./versions";

export interface ConversationState {
  docId: string | null;
  // By target key: the draft id when there is one, else the parent id.
  conversations: Record<string, Conversation[]>;
  turns: Record<string, Turn[]>;
}

export const ConversationStore = createStore<ConversationState>()(() => ({
  docId: null,
  conversations: {},
  turns: {},
}));

export const useConversationStore = bindHook(ConversationStore);

const conversationLoads = new InflightLoads();
const turnLoads = new InflightLoads();
// Conversations deleted since the store took its document: a late turn list
// must not bring one back.
let deleted = new Set<string>();

function isCurrent(docId: string): boolean {
  return ConversationStore.getState().docId === docId;
}

export function targetKey(parentId: string, draftId?: string): string {
  return draftId ? draftId : parentId;
}

function withoutEntry<V>(map: Record<string, V>, key: string): Record<string, V> {
  const copy = { ...map };
  delete copy[key];
  return copy;
}

function conversationIdOfTurn(turnId: string): string | undefined {
  const { turns } = ConversationStore.getState();
  return Object.keys(turns).find((convId) => turns[convId].some((turn) => turn.id === turnId));
}

export function loadConversations(
  docId: string,
  parentId: string,
  type: ConversationType,
  draftId?: string,
): Promise<void> {
  const key = targetKey(parentId, draftId);
  return conversationLoads.run(`${docId}:${key}:${type}`, async () => {
    if (!isCurrent(docId)) {
      ConversationStore.setState({ docId, conversations: {}, turns: {} });
      deleted = new Set();
    }
    try {
      const reply = await rpc<Conversation[]>("conversations.list", {
        docId,
        parentId,
        type,
        ...(draftId ? { draftId } : {}),
      });
      if (!isCurrent(docId)) return;
      const { conversations } = ConversationStore.getState();
      const listedType = reply[0]?.type ?? type;
      const listed = new Set(reply.map((conversation) => conversation.id));
      // Created here but not yet listed by the server: keep them after the listed ones.
      const kept = (conversations[key] ?? []).filter(
        (conversation) => !listed.has(conversation.id) && conversation.type === listedType,
      );
      ConversationStore.setState({ conversations: withEntry(conversations, key, [...reply, ...kept]) });
    } catch (error) {
      console.error("[loadConversations]", error);
      throw error;
    }
  });
}

export async function createConversation(
  docId: string,
  type: ConversationType,
  parentId: string,
  draftId?: string,
  chapterId?: string,
): Promise<Conversation> {
  const conversation = await rpc<Conversation>("conversations.create", {
    docId,
    type,
    parentId,
    ...(draftId ? { draftId } : {}),
    ...(type === "paragraph_review" && chapterId ? { chapterId } : {}),
  });
  if (isCurrent(docId)) {
    const key = targetKey(parentId, draftId);
    const { conversations } = ConversationStore.getState();
    ConversationStore.setState({
      conversations: withEntry(conversations, key, [conversation, ...(conversations[key] ?? [])]),
    });
  }
  return conversation;
}

export async function deleteConversation(
  docId: string,
  parentId: string,
  convId: string,
  draftId?: string,
): Promise<void> {
  await rpc("conversations.delete", { docId, convId });
  deleted.add(convId);
  if (!isCurrent(docId)) return;
  const key = targetKey(parentId, draftId);
  const { conversations, turns } = ConversationStore.getState();
  ConversationStore.setState({
    conversations: withEntry(
      conversations,
      key,
      (conversations[key] ?? []).filter((conversation) => conversation.id !== convId),
    ),
    turns: withoutEntry(turns, convId),
  });
}

export function loadTurns(docId: string, convId: string): Promise<void> {
  return turnLoads.run(`${docId}:${convId}`, async () => {
    // Never switches documents.
    if (!isCurrent(docId)) return;
    try {
      const reply = await rpc<Turn[]>("turns.list", { docId, convId });
      if (!isCurrent(docId) || deleted.has(convId)) return;
      ConversationStore.setState({ turns: withEntry(ConversationStore.getState().turns, convId, reply) });
    } catch (error) {
      console.error("[loadTurns]", error);
      throw error;
    }
  });
}

export async function createTurn(
  docId: string,
  convId: string,
  question: string,
  answer?: string,
  questionVisible?: boolean,
  revisionCheck = false,
): Promise<Turn> {
  const turn = await rpc<Turn>("turns.create", {
    docId,
    convId,
    question,
    ...(answer !== undefined ? { answer } : {}),
    ...(questionVisible === false ? { questionVisible: false } : {}),
    ...(revisionCheck ? { revisionCheck: true } : {}),
  });
  if (isCurrent(docId)) {
    const { turns } = ConversationStore.getState();
    ConversationStore.setState({ turns: withEntry(turns, convId, [...(turns[convId] ?? []), turn]) });
  }
  return turn;
}

export async function selectAnswer(docId: string, turnId: string, answerIndex: number): Promise<void> {
  const convId = conversationIdOfTurn(turnId);
  await rpc("turns.selectAnswer", { docId, turnId, ...(convId ? { convId } : {}), answerIndex });
  const convIdNow = conversationIdOfTurn(turnId);
  const turn = await rpc<Turn>("turns.get", { docId, turnId, ...(convIdNow ? { convId: convIdNow } : {}) });
  if (!isCurrent(docId)) return;
  const { turns } = ConversationStore.getState();
  const held = turns[turn.conversationId];
  if (!held) return;
  ConversationStore.setState({
    turns: withEntry(
      turns,
      turn.conversationId,
      held.map((entry) => (entry.id === turnId ? turn : entry)),
    ),
  });
}
