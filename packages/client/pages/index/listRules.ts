import { localize, type LocalizedText } from "../../core/i18n/t";
import type { Language } from "../../core/i18n/language";
import type { Document, Template } from "../../data/types";

// The server refuses more; the page says so before sending anything. A long
// novel is a million characters: the limit leaves room for twice that.
export const IMPORT_LIMIT = 2_000_000;

// What a running import is doing: reading the chosen file, or splitting and
// saving `characters` characters on the server.
export type ImportStage = { kind: "reading" } | { kind: "splitting"; characters: number };

export function isTooLarge(text: string): boolean {
  return text.length > IMPORT_LIMIT;
}

export function templateOptionLabel(template: Template, language: Language): string {
  const name = localize(template.name as LocalizedText, language);
  const desc = localize(template.desc as LocalizedText, language);
  return desc ? `${name} - ${desc}` : name;
}

export function documentDate(document: Document, language: Language): string {
  const time = document.timeUpdated || document.timeCreated;
  if (!time) return "";
  const date = new Date(time);
  if (Number.isNaN(date.getTime())) return "";
  return date.toLocaleDateString(language === "zh" ? "zh-CN" : "en-US");
}

// "Novel · Updated 3/5/2026": the parts that exist, joined.
export function documentMetaLine(
  document: Document,
  templates: readonly Template[],
  language: Language,
  updatedText: (date: string) => string,
): string {
  const template = templates.find((entry) => entry.id === document.templateId);
  const date = documentDate(document, language);
  return [template ? localize(template.name as LocalizedText, language) : "", date ? updatedText(date) : ""]
    .filter(Boolean)
    .join(" · ");
}
