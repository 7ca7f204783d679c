// Cuts Markdown text into top-level blocks that render alike apart and
// together, so a growing text can keep its finished blocks. A cut is made only
// at a blank line outside a fenced code block, before a line that starts at the
// margin and cannot continue what precedes it (a list item continues a list).
// Texts with reference or footnote definitions stay whole: a definition
// reaches across blocks.

const FENCE = /^ {0,3}(`{3,}|~{3,})/;
const LIST_ITEM = /^ {0,3}([-*+]|\d{1,9}[.)])(\s|$)/;
const DEFINITION = /^ {0,3}\[[^\]]+\]:/m;

// A text cut into blocks, with what it takes to cut a longer text that
// begins with it: only its last block can still change.
export interface BlockSplit {
  text: string;
  blocks: string[];
  // Where the last block begins in `text`.
  lastStart: number;
  // The text holds a definition and is one block.
  whole: boolean;
}

export function splitBlocks(text: string): string[] {
  return splitText(text).blocks;
}

export function splitText(text: string): BlockSplit {
  if (DEFINITION.test(text)) return { text, blocks: [text], lastStart: 0, whole: true };
  const { blocks, lastStart } = cutLines(text);
  return { text, blocks, lastStart, whole: false };
}

// The split of `text` given the split of an earlier state of it: when the
// text grew at its end, only its last two blocks are cut again; the others
// are the same strings as before.
export function splitGrown(previous: BlockSplit, text: string): BlockSplit {
  if (text === previous.text) return previous;
  if (!text.startsWith(previous.text)) return splitText(text);
  if (previous.whole) return { text, blocks: [text], lastStart: 0, whole: true };
  // A definition the text did not hold before ends in what was added: its
  // closing "]:" reaches past the old end. Looking only there keeps a long
  // answer from being searched whole on every streamed piece.
  if (text.includes("]:", previous.text.length - 1) && DEFINITION.test(text)) {
    return { text, blocks: [text], lastStart: 0, whole: true };
  }
  // A cut leaves no fence open and no list, so cutting may start afresh at a
  // block's start. Not at the last one: the cut before it was made on its
  // first line, which may have changed meaning as it grew ("1" is text, "1."
  // continues a list). The block before that one has a finished first line.
  const kept = Math.max(previous.blocks.length - 2, 0);
  const from = kept === 0 ? 0 : previous.lastStart - previous.blocks[kept].length - 1;
  const tail = cutLines(text.slice(from));
  return {
    text,
    blocks: previous.blocks.slice(0, kept).concat(tail.blocks),
    lastStart: from + tail.lastStart,
    whole: false,
  };
}

function cutLines(text: string): { blocks: string[]; lastStart: number } {
  const lines = text.split("\n");
  const blocks: string[] = [];
  let start = 0;
  let startOffset = 0;
  let offset = 0;
  let fence: string | undefined;
  let blockHasList = false;
  let afterBlank = false;

  for (let index = 0; index < lines.length; offset += lines[index].length + 1, index++) {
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
      startOffset = offset;
      blockHasList = false;
    }
    afterBlank = false;
    if (isListItem) blockHasList = true;
    const opening = FENCE.exec(line);
    if (opening) fence = opening[1];
  }
  blocks.push(lines.slice(start).join("\n"));
  return { blocks, lastStart: startOffset };
}
