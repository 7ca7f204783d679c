import { getLanguage } from "../../core/i18n/language";
import { t } from "../../core/i18n/t";
import { extensionOf, type ExportFormat } from "./exportFormats";

const RELEASE_ADDRESS_MS = 1000;
const UTF8_NAME = /filename\*\s*=\s*UTF-8''([^;]*)/i;

export interface ExportChoice {
  format: ExportFormat;
  includeAttachments: boolean;
}

// The saved file's name: the server's UTF-8 name when it sends one, else the
// title with the format's extension.
export function exportFileName(contentDisposition: string | null, title: string, extension = ".md"): string {
  const match = contentDisposition ? UTF8_NAME.exec(contentDisposition) : null;
  if (match) {
    try {
      const name = decodeURIComponent(match[1].trim());
      if (name) return name;
    } catch {
      // A broken escape: fall back to the title below.
    }
  }
  return `${title || "document"}${extension}`;
}

async function failureText(response: Response): Promise<string> {
  try {
    const body: unknown = await response.json();
    const error = (body as { error?: unknown } | null)?.error;
    if (typeof error === "string" && error) return error;
  } catch {
    // No readable body.
  }
  return t("home.exportFailed");
}

// The documents whose export is running, wherever it was asked for.
const running = new Set<string>();

export function isExporting(docId: string): boolean {
  return running.has(docId);
}

// Straight to the server rather than through the call client: the reply is a
// file, not an envelope, and a long document must not hit the call time limit.
// Resolves without doing anything while the same document is being exported.
export async function downloadDocument(docId: string, title: string, choice: ExportChoice): Promise<void> {
  if (running.has(docId)) return;
  running.add(docId);
  try {
    const response = await fetch(new URL("/api/documents.export", window.location.href), {
      method: "POST",
      credentials: "include",
      headers: { "Content-Type": "application/json", "X-Language": getLanguage() },
      body: JSON.stringify({ docId, format: choice.format, includeAttachments: choice.includeAttachments }),
    });
    if ((response.headers.get("Content-Type") ?? "").includes("application/json")) {
      throw new Error(await failureText(response));
    }
    const name = exportFileName(
      response.headers.get("Content-Disposition"),
      title,
      extensionOf(choice.format),
    );
    const address = URL.createObjectURL(await response.blob());
    const link = document.createElement("a");
    link.href = address;
    link.download = name;
    link.style.display = "none";
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(address), RELEASE_ADDRESS_MS);
  } finally {
    running.delete(docId);
  }
}
