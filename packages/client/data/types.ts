// Records of the local server's data, as the front end reads and writes them.
// The server may send more fields; they are kept unchanged.

import type { LocalizedText } from "../core/i18n/t";

export interface Document {
  id: string;
  title: string;
  description: string;
  templateId: string;
  timeCreated: string;
  timeUpdated: string;
  target?: number | null; // writing goal in words (countWords)
  deadline?: string | null; // local date, YYYY-MM-DD
  [field: string]: unknown;
}

export interface Chapter {
  id: string;
  title: string;
  [field: string]: unknown;
}

export interface Paragraph {
  id: string;
  name: string;
  currentDraftId: string;
  [field: string]: unknown;
}

export interface ParagraphDraft {
  id: string;
  content: string;
  timeCreated: string;
  [field: string]: unknown;
}

export interface Attachment {
  type: string;
  name?: string;
  currentDraftId: string;
  [field: string]: unknown;
}

export type AttachmentDraft = ParagraphDraft;

export interface BilingualText {
  zh: string;
  en: string;
}

export interface TemplateAttachment {
  type: string;
  name: BilingualText;
  contextLabel?: BilingualText;
  [field: string]: unknown;
}

export interface Template {
  id: string;
  name: LocalizedText;
  desc?: LocalizedText;
  summary?: LocalizedText;
  attachments: TemplateAttachment[];
  [field: string]: unknown;
}

export type ConversationType = "casual" | "attachment_review" | "chapter_review" | "paragraph_review";

export interface Conversation {
  id: string;
  type: ConversationType;
  // The version it is about, for a paragraph or attachment; empty otherwise.
  draftId?: string;
  timeCreated: string;
  [field: string]: unknown;
}

export interface TurnQuestion {
  content: string;
  questionVisible?: boolean;
  [field: string]: unknown;
}

export interface TurnAnswer {
  id: string;
  content: string;
  thinking: string;
  // The writer stopped it before the model finished.
  stopped?: boolean;
  [field: string]: unknown;
}

export interface Turn {
  id: string;
  conversationId: string;
  question: TurnQuestion;
  answers: TurnAnswer[];
  currentAnswerIndex: number;
  // A check of whether the writer's revision answered the review.
  revisionCheck?: boolean;
  [field: string]: unknown;
}
