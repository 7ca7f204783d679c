import { memo, useMemo } from "react";

const PARAGRAPH_BREAK = "\n\n";

// A read-only text of up to a whole book. Drawn as one block per paragraph so
// the browser lays out only the blocks on screen (content-visibility), not a
// million characters at once.
export const ReadOnlyText = memo(function ReadOnlyText({ text }: { text: string }) {
  const blocks = useMemo(() => text.split(PARAGRAPH_BREAK), [text]);
  return (
    <>
      {blocks.map((block, index) => (
        <div key={index} className="readonly-block">
          {block}
        </div>
      ))}
    </>
  );
});
