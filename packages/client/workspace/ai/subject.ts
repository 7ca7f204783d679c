import type { Selection } from "../../data/draft/DraftManager";
import type { ConversationType, Turn } from "../../data/types";
import type { ChatMessage, ReviewType } from "./streamAiResponse";

// The properties the AI panel takes from the edit page.
export interface AiPanelProps {
  docId: string;
  selection: Selection | null;
  currentContent: string;
  isAttachment: boolean;
  attachmentId: string | null;
  isChapter: boolean;
  chapterId: string | null;
  isFullText: boolean;
  draftId: string | null;
  // The held versions of the shown paragraph or attachment: the conversations
  // about the earlier ones are listed after those about the shown one.
  versions?: readonly { id: string; timeCreated: string }[];
  autoSubmit: boolean;
  onAutoSubmitDone: () => void;
}

// What the panel talks about: where its conversations hang, of which type,
// how the server reviews it, and the note shown for hidden questions.
export interface AiSubject {
  parentId: string;
  type: ConversationType;
  reviewType: ReviewType;
  noteKey: string;
  chapterId?: string;
}

type SubjectInput = Pick<
  AiPanelProps,
  "docId" | "selection" | "isAttachment" | "attachmentId" | "isChapter" | "chapterId" | "isFullText"
>;

export function subjectOf(props: SubjectInput): AiSubject {
  if (props.isFullText) {
    return { parentId: props.docId, type: "casual", reviewType: "fulltext", noteKey: "ai.submittedFulltext" };
  }
  if (props.isAttachment && props.attachmentId) {
    return {
      parentId: props.attachmentId,
      type: "attachment_review",
      reviewType: "attachment",
      noteKey: "ai.submittedAttachment",
    };
  }
  if (props.isChapter && props.chapterId) {
    return {
      parentId: props.chapterId,
      type: "chapter_review",
      reviewType: "chapter",
      noteKey: "ai.submittedChapter",
    };
  }
  if (props.selection) {
    return {
      parentId: props.selection.paragraphId,
      type: "paragraph_review",
      reviewType: "paragraph",
      noteKey: "ai.submittedParagraph",
      chapterId: props.selection.chapterId,
    };
  }
  return { parentId: props.docId, type: "casual", reviewType: "casual", noteKey: "ai.question" };
}

// The questions and shown answers of `turns`, in order; a turn without an
// answer (or with an empty one) gives its question alone.
export function historyOf(turns: readonly Turn[]): ChatMessage[] {
  const messages: ChatMessage[] = [];
  for (const turn of turns) {
    messages.push({ role: "user", content: turn.question.content });
    const answer = turn.answers[turn.currentAnswerIndex];
    if (answer && answer.content) messages.push({ role: "assistant", content: answer.content });
  }
  return messages;
}

export const NEW_MESSAGE_HISTORY_TURNS = 20;
export const RETRY_HISTORY_MESSAGES = 40;

export function newMessageHistory(turnsBefore: readonly Turn[], question: string): ChatMessage[] {
  return [...historyOf(turnsBefore.slice(-NEW_MESSAGE_HISTORY_TURNS)), { role: "user", content: question }];
}

// Another answer to `turn`: what came before it, then its own question.
export function retryHistory(turns: readonly Turn[], turn: Turn): ChatMessage[] {
  const position = turns.findIndex((entry) => entry.id === turn.id);
  const before = position < 0 ? [] : turns.slice(0, position);
  return [
    ...historyOf(before).slice(-RETRY_HISTORY_MESSAGES),
    { role: "user", content: turn.question.content },
  ];
}

// Arrows under an answer wrap around the number of answers.
export function neighbourAnswer(index: number, count: number, step: -1 | 1): number {
  return (index + step + count) % count;
}
