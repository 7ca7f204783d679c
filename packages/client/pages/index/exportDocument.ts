import { getLanguage } from "../../core/i18n/language";
import { t } from "../../core/i18n/t";

const RELEASE_ADDRESS_MS = 1000;
const UTF8_NAME = /filename\*\s*=\s*UTF-8''([^;]*)/i;

// The saved file's name: the server's UTF-8 name when it sends one, else the title.
export function exportFileName(contentDisposition: string | null, title: string): string {
  const match = contentDisposition ? UTF8_NAME.exec(contentDisposition) : null;
  if (match) {
    try {
      const name = decodeURIComponent(match[1].trim());
      if (name) return name;
    } catch {
      // A broken escape: fall back to the title below.
    }
  }
  return `${title || "document"}.md`;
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

// Straight to the server rather than through the call client: the reply is a
// file, not an envelope, and a long document must not hit the call time limit.
export async function downloadDocument(docId: string, title: string): Promise<void> {
  const response = await fetch(new URL("/api/documents.export", window.location.href), {
    method: "POST",
    credentials: "include",
    headers: { "Content-Type": "application/json", "X-Language": getLanguage() },
    body: JSON.stringify({ docId }),
  });
  if ((response.headers.get("Content-Type") ?? "").includes("application/json")) {
    throw new Error(await failureText(response));
  }
  const name = exportFileName(response.headers.get("Content-Disposition"), title);
  const address = URL.createObjectURL(await response.blob());
  const link = document.createElement("a");
  link.href = address;
  link.download = name;
  link.style.display = "none";
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(address), RELEASE_ADDRESS_MS);
}
