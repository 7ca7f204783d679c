import type { Language } from "../../core/i18n/language";
import type { Attachment, TemplateAttachment } from "../../data/types";

// The template's name for a kind in the given language, falling back to Chinese, then English.
export function templateAttachmentName(entry: TemplateAttachment, language: Language): string {
  return entry.name?.[language] || entry.name?.zh || entry.name?.en || "";
}

// A record's own name wins unless it merely repeats the kind or the template's names.
export function attachmentDisplayName(
  entry: TemplateAttachment,
  record: Attachment | null | undefined,
  language: Language,
): string {
  const own = record?.name;
  if (own && own !== entry.type && own !== entry.name?.zh && own !== entry.name?.en) return own;
  return templateAttachmentName(entry, language);
}
