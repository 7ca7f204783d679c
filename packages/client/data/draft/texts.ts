import { getCurrentDraft } from "../../core/ui/drafts";
import type { Attachment, AttachmentDraft, Chapter, Paragraph, ParagraphDraft, Template } from "../types";

// The read-only texts of the edit page and the review context sent with a review.

const PARAGRAPH_BREAK = "\n\n";
export const BLOCK_SEPARATOR = "\n\n---\n\n";

export function paragraphText(
  paragraph: Paragraph,
  draftsByParagraph: Record<string, ParagraphDraft[]>,
): string {
  return getCurrentDraft(draftsByParagraph[paragraph.id], paragraph.currentDraftId)?.content ?? "";
}

export function chapterText(
  chapterId: string,
  paragraphsByChapter: Record<string, Paragraph[]>,
  draftsByParagraph: Record<string, ParagraphDraft[]>,
): string {
  return (paragraphsByChapter[chapterId] ?? [])
    .map((paragraph) => paragraphText(paragraph, draftsByParagraph))
    .join(PARAGRAPH_BREAK);
}

export function buildFullText(
  chapters: readonly Chapter[],
  paragraphsByChapter: Record<string, Paragraph[]>,
  draftsByParagraph: Record<string, ParagraphDraft[]>,
  emptyText: string,
): string {
  return chapters
    .map((chapter) => {
      const body = chapterText(chapter.id, paragraphsByChapter, draftsByParagraph) || emptyText;
      return `# ${chapter.title}${PARAGRAPH_BREAK}${body}`;
    })
    .join(PARAGRAPH_BREAK);
}

export function buildAttachmentBlock(
  template: Template | null,
  attachments: Record<string, Attachment>,
  draftsByAttachment: Record<string, AttachmentDraft[]>,
): string {
  if (!template) return "";
  const entries: string[] = [];
  for (const templateAttachment of template.attachments) {
    const attachment = attachments[templateAttachment.type];
    if (!attachment) continue;
    const content = getCurrentDraft(
      draftsByAttachment[templateAttachment.type],
      attachment.currentDraftId,
    )?.content;
    if (!content) continue;
    const label =
      templateAttachment.contextLabel?.zh || templateAttachment.contextLabel?.en || templateAttachment.type;
    entries.push(`[${label}]\n${content}`);
  }
  return entries.join(PARAGRAPH_BREAK);
}

export interface ReviewContextInput {
  attachmentBlock: string;
  viewingFullText: boolean;
  fullTextContent: string;
  viewingChapterId: string | null;
  chapterPreviewContent: string;
  selection: { chapterId: string; paragraphId: string } | null;
  editingAttachmentId: string | null;
  paragraphsByChapter: Record<string, Paragraph[]>;
  draftsByParagraph: Record<string, ParagraphDraft[]>;
  content: string;
}

// The bracketed labels are fixed Chinese texts whatever the interface language.
export function buildReviewContext(input: ReviewContextInput): string {
  const blocks = input.attachmentBlock ? [input.attachmentBlock] : [];
  if (input.viewingFullText) {
    blocks.push(`[全文]\n${input.fullTextContent}`);
  } else if (input.editingAttachmentId) {
    return input.content;
  } else if (input.viewingChapterId) {
    blocks.push(`[章节内容]\n${input.chapterPreviewContent}`);
  } else if (input.selection) {
    const { chapterId, paragraphId } = input.selection;
    const paragraphs = input.paragraphsByChapter[chapterId] ?? [];
    const position = paragraphs.findIndex((paragraph) => paragraph.id === paragraphId);
    const before = paragraphs
      .slice(0, Math.max(position, 0))
      .map((paragraph) => paragraphText(paragraph, input.draftsByParagraph))
      .join(PARAGRAPH_BREAK);
    if (before) blocks.push(`[前面段落]\n${before}`);
    blocks.push(`[当前段落]\n${input.content}`);
  } else {
    return input.content;
  }
  // Joined with `+`, which links the texts rather than copying them: this runs
  // on every key stroke, and the paragraph may be 100,000 characters long.
  return blocks.reduce((text, block) => text + BLOCK_SEPARATOR + block);
}
