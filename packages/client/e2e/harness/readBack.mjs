// Exported files read back by an independent reader, Debian's pandoc: the
// headings ("# " and their text) and paragraphs it finds, in order.
import { execFileSync } from "node:child_process";

function inlineText(inlines) {
  return inlines
    .map((item) => {
      switch (item.t) {
        case "Str":
          return item.c;
        case "Space":
          return " ";
        case "SoftBreak":
        case "LineBreak":
          return "\n";
        case "RawInline":
          return item.c[1];
        case "Span":
        case "Link":
          return inlineText(item.c[1]);
        case "Emph":
        case "Strong":
          return inlineText(item.c);
        default:
          return "";
      }
    })
    .join("");
}

function collect(blocks, out) {
  for (const block of blocks) {
    if (block.t === "Header") out.push(`# ${inlineText(block.c[2])}`);
    // An empty paragraph is a reader's anchor for a file of the book, not text.
    if ((block.t === "Para" || block.t === "Plain") && inlineText(block.c)) out.push(inlineText(block.c));
    if (block.t === "Div") collect(block.c[1], out);
  }
  return out;
}

// The text of a metadata field (a title, an author).
export function metaText(value) {
  if (!value) return undefined;
  if (value.t === "MetaList") return metaText(value.c[0]);
  return inlineText(value.c);
}

// `reader` is pandoc's: "docx", "epub", "commonmark" (Markdown and plain text).
export function readBack(file, reader) {
  const ast = JSON.parse(execFileSync("pandoc", ["-f", reader, "-t", "json", file], { encoding: "utf8" }));
  return { meta: ast.meta, blocks: collect(ast.blocks, []) };
}
