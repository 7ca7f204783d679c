import { decodeText } from "./decodeText";
import { readDocx } from "./docxText";

export const IMPORT_FILE_TYPES = [
  ".txt",
  ".md",
  ".docx",
  "text/plain",
  "text/markdown",
  "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
].join(",");

// A file the writer picks; nothing when the chooser is cancelled.
export function chooseImportFile(): Promise<File | undefined> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = IMPORT_FILE_TYPES;
    input.addEventListener("change", () => resolve(input.files?.[0]));
    input.addEventListener("cancel", () => resolve(undefined));
    input.click();
  });
}

// Word files go to the Word reader (an old .doc too, which it refuses with
// the message that says to save it as .docx); everything else is text.
function isWordFile(file: File): boolean {
  return (
    /\.docx?$/i.test(file.name) ||
    file.type.includes("wordprocessingml") ||
    file.type === "application/msword"
  );
}

// The text to import from a chosen file. Rejects with UndecodableTextError
// or UnreadableDocxError when it cannot be read as what it is.
export async function readImportFile(file: File): Promise<string> {
  const bytes = await file.arrayBuffer();
  return isWordFile(file) ? readDocx(bytes) : decodeText(new Uint8Array(bytes));
}
