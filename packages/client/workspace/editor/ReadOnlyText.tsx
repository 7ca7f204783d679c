import { memo, useLayoutEffect, useMemo, useRef } from "react";
import type { TextMatch } from "../../data/search/matchText";
import { markedText } from "./FindHighlights";

const PARAGRAPH_BREAK = "\n\n";

interface Block {
  text: string;
  start: number;
}

interface ReadOnlyTextProps {
  text: string;
  // The find bar's matches in `text`, with the current one, when it is open.
  matches?: readonly TextMatch[];
  current?: number;
  revealSeq?: number;
}

const NO_MATCHES: readonly TextMatch[] = [];

const TextBlock = memo(function TextBlock({
  block,
  matches,
  current,
}: {
  block: Block;
  matches: readonly TextMatch[];
  current: number;
}) {
  return (
    <div className="readonly-block">
      {matches.length === 0 ? block.text : markedText(block.text, block.start, matches, current)}
    </div>
  );
});

// A read-only text of up to a whole book. Drawn as one block per paragraph so
// the browser lays out only the blocks on screen (content-visibility), not a
// million characters at once; a block is drawn again only when its own
// matches change.
export const ReadOnlyText = memo(function ReadOnlyText({
  text,
  matches = NO_MATCHES,
  current = -1,
  revealSeq = 0,
}: ReadOnlyTextProps) {
  const host = useRef<HTMLDivElement>(null);
  const blocks = useMemo(() => {
    let start = 0;
    return text.split(PARAGRAPH_BREAK).map((part) => {
      const block = { text: part, start };
      start += part.length + PARAGRAPH_BREAK.length;
      return block;
    });
  }, [text]);

  // Each block's matches, and the current match's index within them.
  const perBlock = useMemo(() => {
    const out = new Map<number, { matches: TextMatch[]; first: number }>();
    let index = 0;
    matches.forEach((match, at) => {
      while (index + 1 < blocks.length && blocks[index + 1].start <= match.offset) index++;
      const held = out.get(index) ?? { matches: [], first: at };
      held.matches.push(match);
      out.set(index, held);
    });
    return out;
  }, [blocks, matches]);

  useLayoutEffect(() => {
    host.current?.querySelector(".find-hit-current")?.scrollIntoView?.({ block: "center" });
  }, [revealSeq]);

  return (
    <div ref={host}>
      {blocks.map((block, index) => {
        const held = perBlock.get(index);
        const local =
          held && current >= held.first && current < held.first + held.matches.length
            ? current - held.first
            : -1;
        return <TextBlock key={index} block={block} matches={held?.matches ?? NO_MATCHES} current={local} />;
      })}
    </div>
  );
});
