import type { Language } from "../../core/i18n/language";
import { t } from "../../core/i18n/t";
import type { DraftView } from "../../data/draft/DraftManager";
import type { Chapter, Document, Paragraph, Template } from "../../data/types";
import { templateAttachmentName } from "../../workspace/sidebar/names";

export function attachmentName(template: Template | null, type: string, language: Language): string {
  const entry = template?.attachments.find((held) => held.type === type);
  return entry ? templateAttachmentName(entry, language) : type;
}

// A paragraph's name, or "Paragraph n" by its place in its chapter.
export function paragraphName(
  paragraphs: readonly Paragraph[] | undefined,
  paragraphId: string,
): string | undefined {
  const index = paragraphs?.findIndex((paragraph) => paragraph.id === paragraphId) ?? -1;
  if (!paragraphs || index < 0) return undefined;
  return paragraphs[index].name || t("sidebar.paragraphN", { n: index + 1 });
}

// The title of a read-only view, and the page's title for the head bar and
// window: the work, then the chapter and the paragraph being edited.
export function viewTitles(
  doc: Document | null,
  view: DraftView,
  chapters: readonly Chapter[],
  paragraphsByChapter: Record<string, readonly Paragraph[] | undefined>,
  template: Template | null,
  language: Language,
): { viewTitle: string; pageTitle: string; paragraphTitle?: string } {
  const chapterTitle = (id: string | null | undefined) =>
    chapters.find((chapter) => chapter.id === id)?.title;
  const viewed = chapterTitle(view.viewingChapterId);
  const viewTitle = view.editingAttachmentId
    ? attachmentName(template, view.editingAttachmentId, language)
    : (viewed ?? t("sidebar.fulltext"));

  const selection = view.selection;
  const paragraphTitle = selection
    ? paragraphName(paragraphsByChapter[selection.chapterId], selection.paragraphId)
    : undefined;
  if (!doc) return { viewTitle, pageTitle: t("common.loading"), paragraphTitle };
  const docTitle = doc.title ?? "";
  let parts: (string | undefined)[] = [];
  if (view.viewingFullText) parts = [t("sidebar.fulltext")];
  else if (view.editingAttachmentId) parts = [attachmentName(template, view.editingAttachmentId, language)];
  else if (viewed !== undefined) parts = [viewed];
  else if (selection) {
    const chapter = chapterTitle(selection.chapterId);
    parts = chapter === undefined ? [] : [chapter, paragraphTitle];
  }
  const pageTitle = [docTitle, ...parts.filter((part) => part !== undefined)].join(" - ");
  return { viewTitle, pageTitle, paragraphTitle };
}
