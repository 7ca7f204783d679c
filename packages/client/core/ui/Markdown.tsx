import {
  memo,
  useId,
  useState,
  type AnchorHTMLAttributes,
  type ImgHTMLAttributes,
  type MouseEvent,
} from "react";
import type { Components } from "hast-util-to-jsx-runtime";
import { getLinkOpener } from "../plugins/hostHooks";
import { cn } from "./cn";
import { splitGrown, splitText } from "./markdownBlocks";
import { renderMarkdownBlock } from "./markdownRender";

function openLink(event: MouseEvent<HTMLAnchorElement>, href: string | undefined) {
  if (!href) {
    event.preventDefault();
    return;
  }
  if (href.startsWith("#")) {
    // Footnote marks: the page's own address is the router's, so scroll instead.
    event.preventDefault();
    document.getElementById(decodeURIComponent(href.slice(1)))?.scrollIntoView({ block: "nearest" });
    return;
  }
  const opener = getLinkOpener();
  event.preventDefault();
  if (opener) {
    Promise.resolve(opener(href)).catch((error: unknown) =>
      console.error("[Markdown] openUrl failed", error),
    );
  } else {
    window.open(href, "_blank", "noopener,noreferrer");
  }
}

function Link({
  href,
  children,
  node: _node,
  ...rest
}: AnchorHTMLAttributes<HTMLAnchorElement> & { node?: unknown }) {
  return (
    <a
      {...rest}
      href={href}
      target="_blank"
      rel="noopener noreferrer"
      onClick={(event) => openLink(event, href)}
    >
      {children}
    </a>
  );
}

// An emptied address leaves the image without one: React refuses an empty src.
function Image({ src, alt, node: _node, ...rest }: ImgHTMLAttributes<HTMLImageElement> & { node?: unknown }) {
  return <img {...rest} src={src || undefined} alt={alt} />;
}

const COMPONENTS: Components = { a: Link, img: Image };

// One completed block is parsed and drawn once; while an answer streams only
// the growing last block changes.
const Block = memo(function Block({ text, idPrefix }: { text: string; idPrefix: string }) {
  return renderMarkdownBlock(text, COMPONENTS, idPrefix);
});

// Blocks are drawn in groups, so a long answer neither compares every
// finished block nor lays them all out again on each streamed piece. The first
// group sits in the answer itself, so short texts have no wrapper; each later
// group has an element of its own.
const GROUP_SIZE = 32;

interface GroupProps {
  texts: string[];
  idPrefix: string;
}

function sameTexts(before: GroupProps, after: GroupProps): boolean {
  return (
    before.idPrefix === after.idPrefix &&
    before.texts.length === after.texts.length &&
    before.texts.every((text, index) => text === after.texts[index])
  );
}

const BlockGroup = memo(function BlockGroup({ texts, idPrefix }: GroupProps) {
  return texts.map((text, index) => <Block key={index} text={text} idPrefix={idPrefix} />);
}, sameTexts);

// The split of the last text drawn is kept, so a text that grew at its end is
// cut again from its last block only.
function useBlocks(content: string): string[] {
  const [split, setSplit] = useState(() => splitText(content));
  if (split.text === content) return split.blocks;
  const grown = splitGrown(split, content);
  setSplit(grown);
  return grown.blocks;
}

export function Markdown({ content, className }: { content: string; className?: string }) {
  const blocks = useBlocks(content);
  // Footnote ids of their own, so a mark never jumps into another answer.
  const idPrefix = `md${useId().replace(/[^a-zA-Z0-9_-]/g, "")}-`;
  const later: string[][] = [];
  for (let start = GROUP_SIZE; start < blocks.length; start += GROUP_SIZE) {
    later.push(blocks.slice(start, start + GROUP_SIZE));
  }
  return (
    <div className={cn("md-content", className)}>
      <BlockGroup texts={blocks.slice(0, GROUP_SIZE)} idPrefix={idPrefix} />
      {later.map((texts, index) => (
        <div key={index} className="md-group">
          <BlockGroup texts={texts} idPrefix={idPrefix} />
        </div>
      ))}
    </div>
  );
}
