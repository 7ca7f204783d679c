// Cuts Markdown text into top-level blocks that render alike apart and
// together, so a growing text can keep its finished blocks. A cut is made only
// at a blank line outside a fenced code block, before a line that starts at the
// margin and cannot continue what precedes it (a list item continues a list).
// Texts with reference or footnote definitions stay whole: a definition
// reaches across blocks.

const FENCE = /^ {0,3}(`{3,}|~{3,})/;
const LIST_ITEM = /^ {0,3}([-*+]|\d{1,9}[.)])(\s|$)/;
const DEFINITION = /^ {0,3}\[[^\]]+\]:/m;

export function splitBlocks(text: string): string[] {
  if (DEFINITION.test(text)) return [text];
  const lines = text.split("\n");
  const blocks: string[] = [];
  let start = 0;
  let fence: string | undefined;
  let blockHasList = false;
  let afterBlank = false;

  for (let index = 0; index < lines.length; index++) {
    const line = lines[index];
    if (fence) {
      const closing = FENCE.exec(line);
      if (
        closing &&
        closing[1][0] === fence[0] &&
        closing[1].length >= fence.length &&
        line.trim() === closing[1]
      ) {
        fence = undefined;
      }
      continue;
    }
    if (line.trim() === "") {
      afterBlank = true;
      continue;
    }
    const isListItem = LIST_ITEM.test(line);
    if (afterBlank && index > start && !/^\s/.test(line) && !(isListItem && blockHasList)) {
      blocks.push(lines.slice(start, index).join("\n"));
      start = index;
      blockHasList = false;
    }
    afterBlank = false;
    if (isListItem) blockHasList = true;
    const opening = FENCE.exec(line);
    if (opening) fence = opening[1];
  }
  blocks.push(lines.slice(start).join("\n"));
  return blocks;
}
