import { getLanguage, type Language } from "./language";
import { en } from "./messages/en";
import { zh, type MessageKey } from "./messages/zh";

// Copies: plugin tables are merged into them once at launch.
const dictionaries: Record<Language, Record<string, string>> = { zh: { ...zh }, en: { ...en } };

export type MessageParams = Record<string, string | number>;

// A plain text, or texts by language as the local server sends some names.
export type LocalizedText = string | { zh?: string; en?: string } | null | undefined;

export interface PluginMessages {
  id: string;
  i18n?: { zh: Record<string, string>; en: Record<string, string> };
}

export function t(key: MessageKey | (string & {}), params?: MessageParams): string {
  let text = dictionaries[getLanguage()][key] ?? dictionaries.zh[key] ?? key;
  for (const [name, value] of Object.entries(params ?? {})) {
    text = text.split(`{${name}}`).join(String(value));
  }
  return text;
}

export function localize(value: LocalizedText, language: Language = getLanguage()): string {
  if (!value) return "";
  if (typeof value === "string") return value;
  return value[language] || value.zh || value.en || "";
}

export function mergePluginI18n(plugins: readonly PluginMessages[]): void {
  for (const plugin of plugins) {
    if (!plugin.i18n) continue;
    const prefix = `plugin.${plugin.id}.`;
    for (const language of ["zh", "en"] as const) {
      for (const [key, text] of Object.entries(plugin.i18n[language] ?? {})) {
        dictionaries[language][prefix + key] = text;
      }
    }
  }
}
