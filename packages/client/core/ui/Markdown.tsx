import { memo, useMemo, type AnchorHTMLAttributes, type ImgHTMLAttributes, type MouseEvent } from "react";
import type { Components } from "hast-util-to-jsx-runtime";
import { getLinkOpener } from "../plugins/hostHooks";
import { cn } from "./cn";
import { splitBlocks } from "./markdownBlocks";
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
const Block = memo(function Block({ text }: { text: string }) {
  return renderMarkdownBlock(text, COMPONENTS);
});

export function Markdown({ content, className }: { content: string; className?: string }) {
  const blocks = useMemo(() => splitBlocks(content), [content]);
  return (
    <div className={cn("md-content", className)}>
      {blocks.map((block, index) => (
        <Block key={index} text={block} />
      ))}
    </div>
  );
}
