import type { MessageKey } from "../../core/i18n/messages/zh";

// The formats a work can be exported in, as the server names them, in the
// order the export dialog offers them.
export type ExportFormat = "docx" | "epub" | "markdown" | "text";

export interface ExportFormatEntry {
  format: ExportFormat;
  extension: string;
  label: MessageKey;
  hint: MessageKey;
}

export const EXPORT_FORMATS: readonly ExportFormatEntry[] = [
  { format: "docx", extension: ".docx", label: "export.formatDocx", hint: "export.formatDocxHint" },
  { format: "epub", extension: ".epub", label: "export.formatEpub", hint: "export.formatEpubHint" },
  { format: "markdown", extension: ".md", label: "export.formatMarkdown", hint: "export.formatMarkdownHint" },
  { format: "text", extension: ".txt", label: "export.formatText", hint: "export.formatTextHint" },
];

export const DEFAULT_EXPORT_FORMAT: ExportFormat = "docx";

export function isExportFormat(value: unknown): value is ExportFormat {
  return EXPORT_FORMATS.some((entry) => entry.format === value);
}

export function extensionOf(format: ExportFormat): string {
  return EXPORT_FORMATS.find((entry) => entry.format === format)?.extension ?? ".md";
}
