import type { Language } from "../../core/i18n/language";
import { t } from "../../core/i18n/t";
import type { DraftView } from "../../data/draft/DraftManager";
import type { Chapter, Document, Template } from "../../data/types";
import { templateAttachmentName } from "../../workspace/sidebar/names";

export function attachmentName(template: Template | null, type: string, language: Language): string {
  const entry = template?.attachments.find((held) => held.type === type);
  return entry ? templateAttachmentName(entry, language) : type;
}

// The title of a read-only view, and the page's title for the head bar and window.
export function viewTitles(
  doc: Document | null,
  view: DraftView,
  chapters: readonly Chapter[],
  template: Template | null,
  language: Language,
): { viewTitle: string; pageTitle: string } {
  const chapterTitle = (id: string | null | undefined) =>
    chapters.find((chapter) => chapter.id === id)?.title;
  const viewed = chapterTitle(view.viewingChapterId);
  const viewTitle = view.editingAttachmentId
    ? attachmentName(template, view.editingAttachmentId, language)
    : (viewed ?? t("sidebar.fulltext"));

  if (!doc) return { viewTitle, pageTitle: t("common.loading") };
  const docTitle = doc.title ?? "";
  let part: string | undefined;
  if (view.viewingFullText) part = t("sidebar.fulltext");
  else if (view.editingAttachmentId) part = attachmentName(template, view.editingAttachmentId, language);
  else if (viewed !== undefined) part = viewed;
  else if (view.selection) part = chapterTitle(view.selection.chapterId);
  return { viewTitle, pageTitle: part === undefined ? docTitle : `${docTitle} - ${part}` };
}
