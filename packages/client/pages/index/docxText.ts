// The text of a Word document (.docx) for an import: every heading becomes a
// "#" line the splitter takes for a chapter heading, every paragraph a
// paragraph, line breaks inside one kept. Images, tables' borders and
// styles are left behind; the title page (Title, Subtitle, Author) too,
// since the work's title is the one typed on the page.
import type mammothModule from "mammoth";

export class UnreadableDocxError extends Error {
  constructor(cause: unknown) {
    super("unreadable docx", { cause });
    this.name = "UnreadableDocxError";
  }
}

const FRONT_MATTER = "front-matter";

export const MAMMOTH_OPTIONS = {
  styleMap: ["Title", "Subtitle", "Author"].map(
    (style) => `p[style-name='${style}'] => p.${FRONT_MATTER}:fresh`,
  ),
};

const HEADING = /^H[1-6]$/;
// Elements that hold a block of text of their own.
const BLOCKS = new Set(["P", "LI", "TD", "TH", "H1", "H2", "H3", "H4", "H5", "H6"]);
// Elements that hold blocks; their text is taken block by block.
const CONTAINERS = new Set(["UL", "OL", "TABLE", "THEAD", "TBODY", "TR", "DIV"]);

// The text of a block without the blocks nested in it, a <br> as a line end;
// footnotes' links back to where they were cited ("↑") are left out.
function ownText(node: Node): string {
  if (node.nodeType === Node.TEXT_NODE) return node.nodeValue ?? "";
  if (!(node instanceof Element)) return "";
  if (node.tagName === "BR") return "\n";
  if (node.tagName === "A" && /^#(foot|end)note-ref-/.test(node.getAttribute("href") ?? "")) return "";
  return Array.from(node.childNodes, (child) =>
    child instanceof Element && (BLOCKS.has(child.tagName) || CONTAINERS.has(child.tagName))
      ? ""
      : ownText(child),
  ).join("");
}

function collectBlocks(element: Element, out: string[]): void {
  for (const child of Array.from(element.children)) {
    if (child.classList.contains(FRONT_MATTER)) continue;
    if (BLOCKS.has(child.tagName)) {
      const text = ownText(child).trim();
      if (text) out.push(HEADING.test(child.tagName) ? `# ${text.replace(/\s+/g, " ")}` : text);
    }
    collectBlocks(child, out);
  }
}

// mammoth's HTML as import text: one block after another, a blank line between.
export function textOfDocxHtml(html: string): string {
  const body = new DOMParser().parseFromString(html, "text/html").body;
  const blocks: string[] = [];
  collectBlocks(body, blocks);
  return blocks.join("\n\n");
}

// Loaded only once a writer picks a .docx: the reader is large.
export async function readDocx(data: ArrayBuffer): Promise<string> {
  const mammoth: typeof mammothModule = (await import("mammoth")).default;
  let html: string;
  try {
    html = (await mammoth.convertToHtml({ arrayBuffer: data }, MAMMOTH_OPTIONS)).value;
  } catch (error) {
    throw new UnreadableDocxError(error);
  }
  return textOfDocxHtml(html);
}
